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

enum class ControlKind {
    Shade,  // "shade": a shaded panel, with its caption when it has text
    Text,   // "text", "ctext", "rtext": a label aligned left, centred or right
    CentredText,
    RightText,
    Frame,  // "frame", "hline": a box or a horizontal line
    HLine,
    Button,  // "button", "bitmap": a push button, plain or with a painted face
    Bitmap,
    Radio,
    Check,
    Edit,
    Combo,
    List,
    Custom,  // "custom": a class the window provides (or "Spine")
};

enum class ControlFlag : unsigned {
    Default = 1u << 0,
    Hidden = 1u << 1,
    Disabled = 1u << 2,
    Password = 1u << 3,
    Multiline = 1u << 4,
    Sorted = 1u << 5,
    Wrap = 1u << 6,
    ReadOnly = 1u << 7,
    OwnerDraw = 1u << 8,  // a list whose window draws its items
};

// One control of a dialog template, as laid out in dialog units.
struct ControlTemplate {
    int id = -1;  // -1 for static controls that carry no id
    ControlKind kind = ControlKind::Text;
    QString text;
    QRect rect;              // dialog units
    unsigned flags = 0;      // ControlFlag bits
    QString group;           // radio buttons of one group name are exclusive
    QString className;       // for kind "custom": the class the window provides
    QString accessibleName;  // a field's label; defaults to the text without '&'
    int limit = 0;           // edits: most characters accepted (0: no limit)

    bool hasFlag(ControlFlag flag) const { return (flags & static_cast<unsigned>(flag)) != 0; }
};

// A declarative dialog table from resources/templates/<NAME>.json.
struct DialogTemplate {
    QString name;
    QString caption;
    QSize size;  // dialog units
    QString fontFamily = QStringLiteral("MS Sans Serif");
    int fontPoints = 8;
    std::vector<ControlTemplate> controls;

    const ControlTemplate* control(int id) const;
};

// Parses a template's JSON text. Nothing on malformed input, an unknown kind or flag, an id used
// twice or a control outside the dialog; `error` then says what, naming the template.
std::optional<DialogTemplate> parseDialogTemplate(const QByteArray& json, QString* error = nullptr);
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
