#pragma once

#include <QHash>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QFont;
class QWidget;

namespace quillary {

// One control of a dialog template, as laid out in dialog units.
struct ControlTemplate {
    int id = -1;           // -1 for static controls that carry no id
    QString kind;          // shade, text, ctext, rtext, frame, hline, button, bitmap, radio,
                           // check, edit, combo, list, custom
    QString text;
    QRect rect;            // dialog units
    QStringList flags;     // default, hidden, disabled, password, multiline, sorted, readonly
    QString group;         // radio buttons of one group name are exclusive
    QString className;     // for kind "custom": the class the window provides
    QString accessibleName;  // a field's label; defaults to the text without '&'
    int limit = 0;         // edits: most characters accepted (0: no limit)

    bool hasFlag(const QString& flag) const { return flags.contains(flag); }
};

// A declarative dialog table from resources/templates/<NAME>.json.
struct DialogTemplate {
    QString name;
    QString caption;
    QSize size;            // dialog units
    QString fontFamily = QStringLiteral("MS Sans Serif");
    int fontPoints = 8;
    std::vector<ControlTemplate> controls;

    const ControlTemplate* control(int id) const;
};

// Parses a template's JSON text; nothing on malformed input.
std::optional<DialogTemplate> parseDialogTemplate(const QByteArray& json);
// The template of that name from the program's resources, or nullptr when there is none.
const DialogTemplate* findDialogTemplate(const QString& name);
// The same for a template the program cannot do without; aborts when it is missing, since every
// such template ships with the program.
const DialogTemplate& dialogTemplate(const QString& name);

// Converts dialog units to pixels from the font's measured base units (average character width
// / 4, height / 8), so layouts follow the font and the screen's scale.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);
    int x(int units) const;
    int y(int units) const;
    QRect rect(const QRect& units) const;
    QSize size(const QSize& units) const;

private:
    int m_baseX;
    int m_baseY;
};

// Makes the widget for a "custom" control (or overrides a standard kind); nullptr: default.
using ControlFactory = std::function<QWidget*(const ControlTemplate&, QWidget* parent)>;

// Builds every control of the template inside `host` (fixed to the template's size, in the
// template's font) and returns them by id. Each control's objectName is "id<number>".
QHash<int, QWidget*> buildControls(QWidget& host, const DialogTemplate& tmpl,
                                   const ControlFactory& factory = {});

QFont dialogFont(const DialogTemplate& tmpl);
// The caption without its shortcut marks: "&Search" gives "Search".
QString plainCaption(const QString& text);

}  // namespace quillary
