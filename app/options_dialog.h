#pragma once

#include "core/options.h"
#include "kit/template_dialog.h"

namespace quillary {

class BookDocument;
class Services;

// OPTIONS_DLG: shows a copy of the option words as the states of their radio buttons and check
// box; the copy is read back from the controls.
class OptionsDialog : public TemplateDialog {
    Q_OBJECT
public:
    OptionsDialog(Services& services, Options& options, QWidget* parent = nullptr);

    // The words as the controls now show them.
    Options::Words words() const;

protected:
    void onCommand(int id) override;

private:
    Services& m_services;
    Options& m_options;
};

struct OptionsDialogOutcome {
    bool accepted = false;
    bool columnsChanged = false;  // the book window takes the new columns
    bool refreshNeeded = false;   // the table of contents goes to its first page and refreshes
};

// Runs the Options dialog. On OK its words become the options, a new password takes effect, and
// the book is re-sorted when the sort field changed; Cancel changes nothing. Nothing is written
// to disk here.
OptionsDialogOutcome showOptionsDialog(Services& services, QWidget* owner, Options& options,
                                       BookDocument& document);

}  // namespace quillary
