#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>

namespace quillary {

// The texts of one help box: its caption and one to five paragraphs ("\n" breaks a line).
struct HelpBoxText {
    QString caption;
    QStringList texts;
};

// Which box each help-enabled control of a window opens, and the box of the window's own
// background (0: none).
struct WindowHelp {
    int background = 0;
    QHash<int, int> boxOf;  // control id -> box id
};

// The program's help texts: the boxes by id and, per window template, its help-enabled
// controls. Read from resources/help/help_texts.json.
class HelpTable {
public:
    static constexpr int kMaxTexts = 5;

    // Parses the table's JSON text. Nothing on malformed input, a box without caption or with
    // no or too many texts, a control given twice in a window, or a control that opens a box
    // the table does not hold; `error` then says what.
    static std::optional<HelpTable> parse(const QByteArray& json, QString* error = nullptr);
    // The table the program ships with.
    static const HelpTable& program();

    const HelpBoxText* box(int id) const;
    const WindowHelp* window(const QString& templateName) const;
    const std::map<int, HelpBoxText>& boxes() const { return m_boxes; }
    const std::map<QString, WindowHelp>& windows() const { return m_windows; }

private:
    std::map<int, HelpBoxText> m_boxes;
    std::map<QString, WindowHelp> m_windows;
};

}  // namespace quillary
