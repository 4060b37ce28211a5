#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/template_file.h"
#include "kit/services.h"
#include "kit/template_dialog.h"

class QListWidget;

namespace quillary {

// RPT_LOAD: one line per template name, in the order given, the first selected. Delete asks,
// then takes the line out and calls `removeAndSave(index)`, which removes that template from the
// owner's list and writes the list; when that fails the failure notice is shown and the line
// stays removed from the dialog. On OK, selectedIndex() is the chosen template (-1 for none).
class TemplateListDialog : public TemplateDialog {
    Q_OBJECT
public:
    using RemoveAndSave = std::function<bool(int index)>;

    TemplateListDialog(Services& services, const std::vector<std::string>& names,
                       TemplateListNotices notices, RemoveAndSave removeAndSave,
                       QWidget* parent = nullptr);

    int selectedIndex() const;

protected:
    void onCommand(int id) override;

private:
    void deleteSelected();

    Services& m_services;
    TemplateListNotices m_notices;
    RemoveAndSave m_removeAndSave;
    QListWidget* m_list = nullptr;
};

// The whole Load operation on a template file: reads it, runs RPT_LOAD (whose deletes rewrite
// the file) and gives the template chosen with OK, or nothing.
template <typename T>
std::optional<T> loadTemplate(Services& services, QWidget* owner, const TemplateFile<T>& file) {
    NamedTemplateList<T> list = file.read(file.path);
    TemplateListDialog dialog(
        services, list.names(), file.notices,
        [&](int index) {
            list.removeAt(index);
            return file.write(file.path, list);
        },
        owner);
    if (!services.runModal(dialog)) return std::nullopt;

    const int index = dialog.selectedIndex();
    if (index < 0) return std::nullopt;
    return list.at(index);
}

}  // namespace quillary
