#pragma once

#include "named_template_list.h"
#include "kit/services.h"
#include "kit/template_dialog.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>

namespace quillary {

// RPT_SAVE: asks the name a template is saved under (at most 79 characters).
class TemplateNameDialog : public TemplateDialog {
    Q_OBJECT
public:
    static constexpr int kName = 101;

    explicit TemplateNameDialog(QWidget* parent = nullptr);
    std::string name() const;
};

// Runs RPT_SAVE with an empty name; the name entered, or nothing when cancelled or left empty.
std::optional<std::string> askTemplateName(QWidget* owner);

// The messages of saving into a template list; each list's owner words them for its file.
struct TemplateSaveTexts {
    QString replaceQuestion;  // caption "Question", Yes and No
    QString saveFailed;       // caption "ERROR", information icon
};

// Puts `item` into `list` at its place in name order and writes the list with `write`. A template
// of the same name is replaced only when the user answers Yes to the replace question; otherwise
// nothing changes and false is returned. A failed write shows the failure text.
template <typename T>
bool storeNamedTemplate(QWidget* owner, NamedTemplateList<T>& list, T item,
                        const TemplateSaveTexts& texts,
                        const std::function<bool(const NamedTemplateList<T>&)>& write) {
    if (list.find(item.name) >= 0 &&
        services().messageBox(owner, texts.replaceQuestion, QStringLiteral("Question"),
                              MessageIcon::Question, MessageButtons::YesNo) != MessageResult::Yes) {
        return false;
    }
    list.insert(std::move(item));
    if (!write(list)) {
        services().messageBox(owner, texts.saveFailed, QStringLiteral("ERROR"),
                              MessageIcon::Information);
        return false;
    }
    return true;
}

}  // namespace quillary
