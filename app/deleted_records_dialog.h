#pragma once

#include "document/book_document.h"
#include "kit/template_dialog.h"

namespace quillary {

class Services;

// DELETED_DLG: the records deleted from the book, newest first with the date and time each was
// deleted; Restore brings the chosen ones back as one step that Ctrl+Z undoes.
class DeletedRecordsDialog : public TemplateDialog {
    Q_OBJECT
public:
    DeletedRecordsDialog(Services& services, BookDocument& document, QWidget* parent = nullptr);
    // What Restore did; not done when the dialog closed without it.
    const BookDocument::HistoryOutcome& outcome() const { return m_outcome; }

private:
    void restore();

    Services& m_services;
    BookDocument& m_document;

    BookDocument::HistoryOutcome m_outcome;
};

}  // namespace quillary
