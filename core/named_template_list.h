#pragma once

#include <QString>
#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/ansi_text.h"
#include "core/notice.h"

namespace quillary {

// The most entries a template file holds (what its signed 16-bit count can say), and the longest
// name the template dialogs take.
inline constexpr int kTemplateFileMaxEntries = 32767;
inline constexpr int kTemplateNameMaxLength = 79;

// The largest template file worth reading: its most entries, each with the longest name one can
// type. The layout could describe files a thousand times larger, but no template list grows to
// that, and reading one would only cost the time and memory it names.
constexpr qint64 templateFileMaxSize(qint64 entrySizeWithoutName) {
    return 7 + qint64(kTemplateFileMaxEntries) * (entrySizeWithoutName + kTemplateNameMaxLength);
}

// Two template names are the same when they are equal with a-z compared as capitals.
inline bool templateNameLess(std::string_view a, std::string_view b) {
    return compareFoldedAZ(a, b) < 0;
}

// The messages of saving into and deleting from one template file; each file's owner words them.
struct TemplateListNotices {
    Notice replaceQuestion;  // Yes and No, when the name is taken
    Notice saveFailed;       // the list could not be written after a save
    Notice deleteQuestion;   // Yes and No, before a delete
    Notice deleteFailed;     // the list could not be written after a delete
};

// The messages that report and colour template files share; only the question before replacing
// a template names its kind.
inline TemplateListNotices templateListNotices(Notice replaceQuestion) {
    const QString question = QStringLiteral("Question");
    const QString error = QStringLiteral("ERROR");
    return {
        std::move(replaceQuestion),
        {QStringLiteral("Could not save the report to the disk!"), error, MessageIcon::Information},
        {QStringLiteral("Do you want to Delete the selected item?"), question,
         MessageIcon::Question, MessageButtons::YesNo},
        {QStringLiteral("Could not save the template list to the disk! Item not deleted."), error,
         MessageIcon::Information},
    };
}

// Named templates (report or colour templates) in ascending order of name, a-z folded, never two
// of the same name. T has a std::string member `name`.
template <typename T>
class NamedTemplateList {
public:
    const std::vector<T>& items() const { return m_items; }
    int size() const { return static_cast<int>(m_items.size()); }
    bool empty() const { return m_items.empty(); }
    const T& at(int index) const { return m_items[static_cast<size_t>(index)]; }

    // The index of the template of that name, or -1.
    int find(std::string_view name) const {
        const auto it = lowerBound(name);
        if (it == m_items.end() || templateNameLess(name, it->name)) return -1;
        return static_cast<int>(it - m_items.begin());
    }
    // Puts the template at its place in name order, replacing one of the same name.
    void insert(T item) {
        auto it = lowerBound(item.name);
        if (it != m_items.end() && !templateNameLess(item.name, it->name)) {
            *it = std::move(item);
        } else {
            m_items.insert(it, std::move(item));
        }
    }
    void removeAt(int index) { m_items.erase(m_items.begin() + index); }

    std::vector<std::string> names() const {
        std::vector<std::string> out;
        out.reserve(m_items.size());
        for (const T& item : m_items) out.push_back(item.name);
        return out;
    }

private:
    auto lowerBound(std::string_view name) const {
        return std::lower_bound(
            m_items.begin(), m_items.end(), name,
            [](const T& item, std::string_view n) { return templateNameLess(item.name, n); });
    }
    auto lowerBound(std::string_view name) {
        return std::lower_bound(
            m_items.begin(), m_items.end(), name,
            [](const T& item, std::string_view n) { return templateNameLess(item.name, n); });
    }

    std::vector<T> m_items;
};

}  // namespace quillary
