#pragma once

#include <QString>

namespace quillary {

// None: a plain box with no icon.
enum class MessageIcon { Information, Exclamation, Stop, Question, None };

// A message that a logic operation asks its window to show. Logic never shows anything itself.
struct Notice {
    QString text;
    QString caption;
    MessageIcon icon = MessageIcon::Information;

    friend bool operator==(const Notice&, const Notice&) = default;
};

}  // namespace quillary
