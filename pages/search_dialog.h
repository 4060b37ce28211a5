#pragma once

#include <string>

#include "kit/template_dialog.h"

namespace quillary {

// SEARCH_DLG: the text to find and the scope. Opens with the given text and "All Fields",
// whatever scope was used before.
class SearchDialog : public TemplateDialog {
    Q_OBJECT
public:
    explicit SearchDialog(const std::string& text, QWidget* parent = nullptr);

    std::string typedText() const;
    int scope() const;  // 1 all fields, 2 last name, 3 description
};

// Runs the search dialog over `owner`; false when it was cancelled.
bool runSearchDialog(QWidget* owner, const std::string& current, std::string& typed, int& scope);

}  // namespace quillary
