#pragma once

#include <vector>

#include "document/book_document.h"
#include "document/duplicate_decisions.h"
#include "kit/template_dialog.h"

namespace quillary {

class Services;

// DUPLICATES_DLG: the likely pairs of the book one after the other, the two records side by
// side with the fields that differ marked. For each field the value kept is chosen (the first
// record's by default) or typed; Merge makes the first record from the choices and removes the
// second as one undoable step; "Not the same person" is remembered beside the book.
class DuplicatesDialog : public TemplateDialog {
    Q_OBJECT
public:
    DuplicatesDialog(Services& services, BookDocument& document, DuplicateDecisions& decisions,
                     std::vector<DuplicatePair> pairs, QWidget* parent = nullptr);

    // The record the last Merge kept; 0 when nothing was merged.
    RecordId lastKept() const { return m_lastKept; }

protected:
    void onCommand(int id) override;

private:
    void showPair();
    void merge();
    void notSame();
    // The pairs still offered after the book or the decisions changed, the place kept.
    void refind();

    Services& m_services;
    BookDocument& m_document;

    DuplicateDecisions& m_decisions;
    std::vector<DuplicatePair> m_pairs;
    size_t m_current = 0;
    RecordId m_lastKept = 0;
};

// The likely pairs of the records in the book that the user has not called two people.
std::vector<DuplicatePair> offeredDuplicates(const Book& book, const DuplicateDecisions& decisions);

}  // namespace quillary
