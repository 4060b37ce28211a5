#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/template_file.h"
#include "kit/services.h"
#include "kit/template_dialog.h"

namespace quillary {

// RPT_SAVE: asks the name a template is saved under (at most 79 characters).
class TemplateNameDialog : public TemplateDialog {
    Q_OBJECT
public:
    explicit TemplateNameDialog(QWidget* parent = nullptr);
    std::string name() const;
};

// Runs RPT_SAVE with an empty name; the name entered, or nothing when cancelled or left empty.
std::optional<std::string> askTemplateName(Services& services, QWidget* owner);

// Puts `item` into `list` at its place in name order and writes the list with `write`. A template
// of the same name (a-z folded) is replaced only when the user answers Yes to the replace
// question; otherwise nothing changes and false is returned. A failed write shows its notice.
template <typename T>
bool storeNamedTemplate(Services& services, QWidget* owner, NamedTemplateList<T>& list, T item,
                        const TemplateListNotices& notices,
                        const std::function<bool(const NamedTemplateList<T>&)>& write) {
    if (list.find(item.name) >= 0 &&
        services.show(owner, notices.replaceQuestion) != MessageResult::Yes) {
        return false;
    }
    list.insert(std::move(item));
    if (!write(list)) {
        services.show(owner, notices.saveFailed);
        return false;
    }
    return true;
}

// The whole Save operation on a template file: asks the name, reads the file, makes the template
// with `make(name)` and stores it. True when the file now holds it.
template <typename T>
bool saveTemplateAs(Services& services, QWidget* owner, const TemplateFile<T>& file,
                    const std::function<T(const std::string& name)>& make) {
    const std::optional<std::string> name = askTemplateName(services, owner);
    if (!name) return false;
    NamedTemplateList<T> list = file.read(file.path);
    return storeNamedTemplate<T>(
        services, owner, list, make(*name), file.notices,
        [&](const NamedTemplateList<T>& l) { return file.write(file.path, l); });
}

}  // namespace quillary
