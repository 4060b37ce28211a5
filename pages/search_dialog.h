#pragma once

#include <functional>
#include <string>

#include "kit/template_dialog.h"
#include "search.h"

namespace quillary {

class Services;

// SEARCH_DLG: the text to find and the scope. Opens with the given text and "All Fields",
// whatever scope was used before.
class SearchDialog : public TemplateDialog {
    Q_OBJECT
public:
    explicit SearchDialog(const std::string& text, QWidget* parent = nullptr);

    std::string typedText() const;
    int scope() const;  // 1 all fields, 2 last name, 3 description
};

// Shows the message of a search's outcome over `owner`, when it has one.
void showSearchOutcome(Services& services, QWidget* owner, SearchOutcome outcome);

// Runs the search dialog over `owner`, opening with the state's text; unless it is cancelled,
// runs `search` with the typed text and scope and shows the message of its outcome. Cancelled:
// NothingSearched.
SearchOutcome searchFromDialog(
    Services& services, QWidget* owner, const SearchState& state,

    const std::function<SearchOutcome(const std::string& typed, int scope)>& search);

}  // namespace quillary
