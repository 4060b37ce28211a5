#pragma once

#include <QString>

namespace quillary {

// None: a plain box with no icon.
enum class MessageIcon { Information, Exclamation, Stop, Question, None };
enum class MessageButtons { Ok, YesNo, OkCancel, YesNoCancel };
enum class MessageResult { Ok, Yes, No, Cancel };

// A message that a logic operation asks its window to show, with the buttons that answer it.
// Logic never shows anything itself.
struct Notice {
    QString text;
    QString caption;
    MessageIcon icon = MessageIcon::Information;
    MessageButtons buttons = MessageButtons::Ok;
    // The captions of the Yes and No buttons where the question names its own ("&Skip them");
    // empty for the usual ones.
    QString yesText{};
    QString noText{};

    friend bool operator==(const Notice&, const Notice&) = default;
};

}  // namespace quillary
