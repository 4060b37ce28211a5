#include "person_record.h"

#include <cstring>

namespace quillary {

// A text runs from the previous end to its own. "Ann", "", "Lee" give ends 3, 3, 6, so text 2
// starts at 3 with length 3. The view points into the buffer and must not be used after the texts
// change.
std::string_view PersonRecord::text(int index) const {
    if (!hasText(index)) return {};
    const uint32_t start = index == 0 ? 0 : m_ends[static_cast<size_t>(index) - 1];
    return std::string_view(m_buffer).substr(start, m_ends[static_cast<size_t>(index)] - start);
}

std::vector<std::string> PersonRecord::texts() const {
    std::vector<std::string> out;
    out.reserve(m_ends.size());
    for (int i = 0; i < textCount(); ++i) out.emplace_back(text(i));
    return out;
}

void PersonRecord::setTexts(const std::vector<std::string>& texts) {
    size_t total = 0;
    for (const auto& t : texts) total += t.size();
    m_buffer.clear();
    m_buffer.reserve(total);
    m_ends.clear();
    m_ends.reserve(texts.size());
    for (const auto& t : texts) appendText(t);
}

void PersonRecord::assignTexts(std::span<const std::string_view> texts) {
    size_t total = 0;
    for (std::string_view t : texts) total += t.size();
    m_buffer.resize(total);
    m_ends.resize(texts.size());
    uint32_t end = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        std::memcpy(m_buffer.data() + end, texts[i].data(), texts[i].size());
        end += static_cast<uint32_t>(texts[i].size());
        m_ends[i] = end;
    }
}

void PersonRecord::appendText(std::string_view text) {
    m_buffer.append(text);
    m_ends.push_back(static_cast<uint32_t>(m_buffer.size()));
}

void PersonRecord::setText(int index, std::string_view newText) {
    if (index < 0) return;
    std::vector<std::string> all = texts();
    if (static_cast<size_t>(index) >= all.size()) all.resize(static_cast<size_t>(index) + 1);
    // Copied before setTexts() clears the buffer, so newText may be a view into this same record.
    all[static_cast<size_t>(index)] = std::string(newText);
    setTexts(all);
}

}  // namespace quillary
