#pragma once

#include "kit/template_dialog.h"

#include <QString>

#include <functional>
#include <string>
#include <vector>

class QListWidget;

namespace quillary {

// The messages of deleting from a template list; each list's owner words them for its file.
struct TemplateDeleteTexts {
    QString question;    // caption "Question", Yes and No
    QString saveFailed;  // caption "ERROR", information icon
};

// RPT_LOAD: one line per template name, in the order given, the first selected. Delete asks,
// then takes the line out and calls `removeAndSave(index)`, which removes that template from the
// owner's list and writes the list; when that fails the failure text is shown and the line stays
// removed from the dialog. On OK, selectedIndex() is the chosen template (-1 for none).
class TemplateListDialog : public TemplateDialog {
    Q_OBJECT
public:
    static constexpr int kList = 101;
    static constexpr int kDelete = 235;

    using RemoveAndSave = std::function<bool(int index)>;

    TemplateListDialog(const std::vector<std::string>& names, TemplateDeleteTexts texts,
                       RemoveAndSave removeAndSave, QWidget* parent = nullptr);

    int selectedIndex() const;

protected:
    void onCommand(int id) override;

private:
    void deleteSelected();

    TemplateDeleteTexts m_texts;
    RemoveAndSave m_removeAndSave;
    QListWidget* m_list = nullptr;
};

}  // namespace quillary
