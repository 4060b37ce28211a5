#include "dialog_template.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <cstdlib>
#include <map>
#include <memory>

#include "accessible_role.h"
#include "bitmap_button.h"
#include "character_filter.h"
#include "core/font_faces.h"
#include "shaded_panel.h"
#include "spine.h"
#include "window_colours.h"

namespace quillary {
namespace {

// Anything but four elements gives a null rectangle at (0, 0), and an element that is no number
// counts as 0. Neither is an error here: the parser treats a rectangle without area as "use the
// widget's own size".
QRect rectFrom(const QJsonValue& v) {
    const QJsonArray a = v.toArray();
    if (a.size() != 4) return {};
    return QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt());
}

// The names a template spells its kinds and flags with.
const QHash<QString, ControlKind>& kindNames() {
    // Built on the first call and shared afterwards. A kind missing from this table cannot be used
    // in a template, because the parser refuses names it does not find here.
    static const QHash<QString, ControlKind> kinds = {
        {QStringLiteral("shade"), ControlKind::Shade},
        {QStringLiteral("text"), ControlKind::Text},
        {QStringLiteral("ctext"), ControlKind::CentredText},
        {QStringLiteral("rtext"), ControlKind::RightText},
        {QStringLiteral("frame"), ControlKind::Frame},
        {QStringLiteral("hline"), ControlKind::HLine},
        {QStringLiteral("button"), ControlKind::Button},
        {QStringLiteral("bitmap"), ControlKind::Bitmap},
        {QStringLiteral("radio"), ControlKind::Radio},
        {QStringLiteral("check"), ControlKind::Check},
        {QStringLiteral("edit"), ControlKind::Edit},
        {QStringLiteral("combo"), ControlKind::Combo},
        {QStringLiteral("list"), ControlKind::List},
        {QStringLiteral("custom"), ControlKind::Custom},
    };
    return kinds;
}

// Each flag is a separate bit, so the parser can OR the looked-up values together into
// ControlTemplate::flags.
const QHash<QString, ControlFlag>& flagNames() {
    static const QHash<QString, ControlFlag> flags = {
        {QStringLiteral("default"), ControlFlag::Default},
        {QStringLiteral("hidden"), ControlFlag::Hidden},
        {QStringLiteral("disabled"), ControlFlag::Disabled},
        {QStringLiteral("password"), ControlFlag::Password},
        {QStringLiteral("multiline"), ControlFlag::Multiline},
        {QStringLiteral("sorted"), ControlFlag::Sorted},
        {QStringLiteral("wrap"), ControlFlag::Wrap},
        {QStringLiteral("readonly"), ControlFlag::ReadOnly},
        {QStringLiteral("ownerdraw"), ControlFlag::OwnerDraw},
    };
    return flags;
}

// Exact, case-sensitive lookup. An unknown name gives nullopt rather than a default value, which
// lets the parser report the misspelt word.
template <typename Enum>
std::optional<Enum> named(const QHash<QString, Enum>& names, const QString& name) {
    const auto it = names.find(name);
    if (it == names.end()) return std::nullopt;
    return *it;
}

// The widget of a standard kind.
QWidget* standardControl(const ControlTemplate& c, QWidget& host,
                         QMap<QString, QButtonGroup*>& groups, const QString& templateName) {
    // Each widget gets the host as its parent, so Qt deletes it with the host. There is no default
    // label: a kind that returns no widget falls out of the switch and reaches the qFatal at the
    // end.
    switch (c.kind) {
        case ControlKind::Shade:
            return new ShadedPanel(c.text, &host);
        case ControlKind::Text:
        case ControlKind::CentredText:
        case ControlKind::RightText: {
            auto* label = new QLabel(c.text, &host);
            label->setAlignment(c.kind == ControlKind::CentredText ? Qt::AlignHCenter | Qt::AlignTop
                                : c.kind == ControlKind::RightText ? Qt::AlignRight | Qt::AlignTop
                                                                   : Qt::AlignLeft | Qt::AlignTop);
            // Without this QLabel guesses the format, and a text that looks like markup would be
            // rendered as rich text instead of being shown as written.
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(c.hasFlag(ControlFlag::Wrap));
            return label;
        }
        case ControlKind::Frame:
        case ControlKind::HLine: {
            auto* frame = new QFrame(&host);
            frame->setFrameShape(c.kind == ControlKind::HLine ? QFrame::HLine : QFrame::Box);
            frame->setStyleSheet(QStringLiteral("color: black"));
            // Qt calls any QFrame a border, which AT-SPI reads as a window frame.
            setAccessibleRole(frame, c.kind == ControlKind::HLine ? QAccessible::Separator
                                                                  : QAccessible::Grouping);
            return frame;
        }
        case ControlKind::Button:
        case ControlKind::Bitmap: {
            auto* button = c.kind == ControlKind::Bitmap ? new BitmapButton(c.text, &host)
                                                         : new QPushButton(c.text, &host);
            // A push button in a QDialog is auto-default unless told otherwise, and would then
            // take over Enter whenever it has the focus. Switching that off leaves Enter to the
            // button flagged "default".
            button->setAutoDefault(false);
            button->setDefault(c.hasFlag(ControlFlag::Default));
            return button;
        }
        case ControlKind::Radio: {
            // The group below keeps the choice exclusive; auto-exclusivity stays on so that the
            // button reports itself as a radio button to screen readers.
            auto* radio = new QRadioButton(c.text, &host);
            // A reference into the map, so the group made below is stored for the next radio
            // button with the same group name. The map has to outlive the single call, which is
            // why buildControls owns it for the whole build.
            QButtonGroup*& group = groups[c.group];
            if (!group) {
                group = new QButtonGroup(&host);
                group->setObjectName(QStringLiteral("group_") + c.group);
            }
            // The control's id doubles as its id in the group, so the checked choice can be read
            // as a template id. For -1 Qt assigns a negative id of its own.
            group->addButton(radio, c.id);
            return radio;
        }
        case ControlKind::Check:
            return new QCheckBox(c.text, &host);
        case ControlKind::Edit: {
            if (c.hasFlag(ControlFlag::Multiline)) {
                auto* edit = new QPlainTextEdit(&host);
                // Otherwise Tab would be typed into the text, and the keyboard could not move on
                // to the next control.
                edit->setTabChangesFocus(true);
                edit->setReadOnly(c.hasFlag(ControlFlag::ReadOnly));
                return edit;
            }
            auto* edit = new QLineEdit(&host);
            if (c.limit > 0) edit->setMaxLength(c.limit);
            if (c.hasFlag(ControlFlag::Password)) edit->setEchoMode(QLineEdit::Password);
            edit->setReadOnly(c.hasFlag(ControlFlag::ReadOnly));
            edit->setValidator(new CharacterFilter(edit, &CharacterFilter::ansi));
            edit->setFrame(true);
            return edit;
        }
        case ControlKind::Combo: {
            auto* combo = new QComboBox(&host);
            // Has to come first: a combo box that is not editable has no line edit, and the calls
            // on lineEdit() below would go through a null pointer.
            combo->setEditable(true);
            // Pressing Enter in the field leaves the list as the window filled it, instead of
            // adding the typed text as a new item.
            combo->setInsertPolicy(QComboBox::NoInsert);
            if (c.limit > 0) combo->lineEdit()->setMaxLength(c.limit);
            combo->lineEdit()->setValidator(
                new CharacterFilter(combo->lineEdit(), &CharacterFilter::ansi));
            return combo;
        }
        case ControlKind::List: {
            auto* list = new QListWidget(&host);
            // The setting stays in force, so items the window adds later are put in order as well.
            list->setSortingEnabled(c.hasFlag(ControlFlag::Sorted));
            return list;
        }
        // The only custom class built here is Spine. Any other has to come from the window's
        // ControlFactory, which buildControls asks before it calls this function.
        case ControlKind::Custom:
            if (c.className == QLatin1String("Spine")) return new Spine(&host);
            break;
    }
    qFatal("dialog template %s: control %d of class %s has no widget", qPrintable(templateName),
           c.id, qPrintable(c.className));
}

}  // namespace

// A linear search that returns the first match. The pointer refers into the controls vector and is
// valid only while that vector is neither changed nor destroyed. Searching for -1 finds the first
// control without an id.
const ControlTemplate* DialogTemplate::control(int id) const {
    for (const auto& c : controls) {
        if (c.id == id) return &c;
    }
    return nullptr;
}

// Stops at the first problem, so `error` holds one message; on success it is left untouched.
// Absent optional keys fall back to the defaults set in the structs or in the calls below.
std::optional<DialogTemplate> parseDialogTemplate(const QByteArray& json, QString* error) {
    auto fail = [error](const QString& why) -> std::optional<DialogTemplate> {
        if (error) *error = why;
        return std::nullopt;
    };
    QJsonParseError jsonError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &jsonError);
    if (jsonError.error != QJsonParseError::NoError || !doc.isObject()) {
        return fail(
            QStringLiteral("dialog template: not a JSON object (%1)").arg(jsonError.errorString()));
    }
    const QJsonObject o = doc.object();
    DialogTemplate t;
    t.name = o.value(QStringLiteral("name")).toString();
    if (t.name.isEmpty()) return fail(QStringLiteral("dialog template without a name"));
    const QString where = QStringLiteral("dialog template %1: ").arg(t.name);
    t.caption = o.value(QStringLiteral("caption")).toString();
    const QJsonArray size = o.value(QStringLiteral("size")).toArray();
    if (size.size() != 2) return fail(where + QStringLiteral("no size"));
    t.size = QSize(size[0].toInt(), size[1].toInt());
    if (o.contains(QStringLiteral("font"))) {
        const QJsonArray font = o.value(QStringLiteral("font")).toArray();
        t.fontFamily = font[0].toString();
        // A missing or non-numeric point size becomes 8.
        t.fontPoints = font[1].toInt(8);
    }
    // Starts at the origin because control rectangles are relative to the dialog. In a dialog 230
    // units wide, a control at x 220 with width 10 just fits, since its last column is 229; width
    // 11 is refused.
    const QRect dialog(QPoint(0, 0), t.size);
    QSet<int> ids;
    for (const QJsonValue& v : o.value(QStringLiteral("controls")).toArray()) {
        const QJsonObject c = v.toObject();
        ControlTemplate ct;
        ct.id = c.value(QStringLiteral("id")).toInt(-1);
        // A control without an id is named in messages by its position, counted from 1: when two
        // have been accepted, the next is "control 3".
        const QString control = ct.id >= 0
                                    ? QStringLiteral("control %1").arg(ct.id)
                                    : QStringLiteral("control %1").arg(t.controls.size() + 1);
        const QString kind = c.value(QStringLiteral("kind")).toString();
        const auto knownKind = named(kindNames(), kind);
        if (!knownKind) {
            return fail(where + control + QStringLiteral(": unknown kind \"%1\"").arg(kind));
        }
        ct.kind = *knownKind;
        ct.text = c.value(QStringLiteral("text")).toString();
        ct.rect = rectFrom(c.value(QStringLiteral("rect")));
        for (const QJsonValue& f : c.value(QStringLiteral("flags")).toArray()) {
            const auto flag = named(flagNames(), f.toString());
            if (!flag) {
                return fail(where + control +
                            QStringLiteral(": unknown flag \"%1\"").arg(f.toString()));
            }
            ct.flags |= static_cast<unsigned>(*flag);
        }
        ct.group = c.value(QStringLiteral("group")).toString();
        ct.className = c.value(QStringLiteral("class")).toString();
        ct.accessibleName = c.value(QStringLiteral("name")).toString();
        ct.limit = c.value(QStringLiteral("limit")).toInt(0);
        // Static controls may share the lack of an id, but real ids must be unique, as
        // buildControls returns the widgets in a hash keyed by them.
        if (ct.id >= 0) {
            if (ids.contains(ct.id)) {
                return fail(where + QStringLiteral("control id %1 is used twice").arg(ct.id));
            }
            ids.insert(ct.id);
        }
        // A rectangle without a size takes the control's own; it must still start inside. A
        // hidden control is never seen, wherever its table puts it.
        QRect placed = ct.rect.isEmpty() ? QRect(ct.rect.topLeft(), QSize(1, 1)) : ct.rect;
        // A drop-down list's height includes its open list, which may reach past the dialog.
        if (ct.kind == ControlKind::Combo) placed.setHeight(std::min(placed.height(), 12));
        if (!ct.hasFlag(ControlFlag::Hidden) && !dialog.contains(placed)) {
            return fail(where + control + QStringLiteral(" lies outside the dialog"));
        }
        t.controls.push_back(std::move(ct));
    }
    return t;
}

// Reads and parses a template on its first request only. Entries are never removed or replaced, so
// callers may keep the pointer. A missing resource is not remembered and gives nullptr again on
// the next call, while a present but malformed one ends the program.
const DialogTemplate* findDialogTemplate(const QString& name) {
    static std::map<QString, std::unique_ptr<DialogTemplate>> cache;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second.get();
    QFile file(QStringLiteral(":/templates/%1.json").arg(name));
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    QString error;
    auto parsed = parseDialogTemplate(file.readAll(), &error);
    if (!parsed) qFatal("%s", qPrintable(error));
    // The entry is made only after parsing has succeeded, so a cached name never leads to a null
    // pointer.
    auto& slot = cache[name];
    slot = std::make_unique<DialogTemplate>(std::move(*parsed));
    return slot.get();
}

const DialogTemplate& dialogTemplate(const QString& name) {
    const DialogTemplate* found = findDialogTemplate(name);
    if (!found) qFatal("dialog template %s is missing", qPrintable(name));
    return *found;
}

DialogUnits::DialogUnits(const QFont& font) {
    const QFontMetrics fm(font);
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The 52 letters' width divided by 26 is twice the average letter width; adding 1 and halving
    // rounds it. A width of 338 pixels gives 13, then 14 / 2 = 7, for a true average of 6.5.
    m_baseX = (fm.horizontalAdvance(alphabet) / 26 + 1) / 2;
    m_baseY = fm.height();
    // A font that measures as nothing would scale the whole layout to zero, so fixed base units
    // take over.
    if (m_baseX <= 0) m_baseX = 6;
    if (m_baseY <= 0) m_baseY = 13;
}

// Adding half the divisor rounds to the nearest pixel instead of cutting off. With a base width of
// 7, 10 units give 72 / 4 = 18; with a base height of 13, 10 units give 134 / 8 = 16.
int DialogUnits::x(int units) const { return (units * m_baseX + 2) / 4; }
int DialogUnits::y(int units) const { return (units * m_baseY + 4) / 8; }

// Position and extent are rounded separately, so controls of equal width in units are equally wide
// in pixels wherever they start. The right edge may therefore differ by a pixel from x(left +
// width).
QRect DialogUnits::rect(const QRect& u) const {
    return QRect(x(u.x()), y(u.y()), x(u.width()), y(u.height()));
}

QSize DialogUnits::size(const QSize& u) const { return QSize(x(u.width()), y(u.height())); }

QFont dialogFont(const DialogTemplate& tmpl) {
    QFont font(faceFor(tmpl.fontFamily));
    font.setPointSize(tmpl.fontPoints);
    return font;
}

// A doubled "&&" stands for a real ampersand and a single one is dropped, even at the end of the
// text: "Save && E&xit" becomes "Save & Exit".
QString plainCaption(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
                out += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        out += text[i];
    }
    return out;
}

namespace {

// Enter presses the push button with the focus, in a dialog and in a plain window alike, as
// Space does; with the focus elsewhere a dialog's Enter still presses its default button.
class EnterPressesButton : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
        if (key->modifiers() & ~Qt::KeypadModifier) return false;
        if (!key->isAutoRepeat()) static_cast<QAbstractButton*>(watched)->click();
        return true;
    }
};

}  // namespace

QHash<int, QWidget*> buildControls(QWidget& host, const DialogTemplate& tmpl,
                                   const ControlFactory& factory) {
    QHash<int, QWidget*> byId;
    host.setFont(dialogFont(tmpl));
    const DialogUnits du(host.font());
    host.setFixedSize(du.size(tmpl.size));
    // Disabled texts lie on the panels mostly; they stay legible there.
    setDisabledTextColour(host, ShadedPanel::defaultFill());
    if (!tmpl.caption.isEmpty()) host.setWindowTitle(tmpl.caption);
    QMap<QString, QButtonGroup*> groups;
    auto* enter = new EnterPressesButton(&host);

    for (const ControlTemplate& c : tmpl.controls) {
        QWidget* w = factory ? factory(c, &host) : nullptr;
        if (!w) w = standardControl(c, host, groups, tmpl.name);
        if (qobject_cast<QPushButton*>(w)) w->installEventFilter(enter);
        if (c.id >= 0) w->setObjectName(QStringLiteral("id%1").arg(c.id));
        QRect r = du.rect(c.rect);
        if (c.kind == ControlKind::Combo) {
            // The template's height includes the open list; the closed field is one line high.
            r.setHeight(std::min(r.height(), du.y(12)));
        }
        if (r.width() <= 0 || r.height() <= 0) {
            w->adjustSize();
            r.setSize(w->sizeHint());
        }
        w->setGeometry(r);
        if (qobject_cast<QLabel*>(w) && !c.text.contains(QLatin1Char('&'))) {
            // A label is read by its current text, which the window may change (page numbers,
            // column headings); the template's name says what it shows.
            if (!c.accessibleName.isEmpty()) w->setAccessibleDescription(c.accessibleName);
        } else {
            const QString accessible =
                c.accessibleName.isEmpty() ? plainCaption(c.text) : c.accessibleName;
            if (!accessible.isEmpty()) w->setAccessibleName(accessible);
            if (auto* combo = qobject_cast<QComboBox*>(w); combo && !accessible.isEmpty()) {
                nameComboBoxByLabel(combo);
            }
        }
        if (c.hasFlag(ControlFlag::Disabled)) w->setEnabled(false);
        if (c.hasFlag(ControlFlag::Hidden)) w->hide();
        if (c.id >= 0) byId.insert(c.id, w);
    }
    // A titled panel is a group: it holds the controls drawn inside it, so that screen readers
    // speak its title with them. The focus order stays the window's.
    for (ShadedPanel* group : host.findChildren<ShadedPanel*>(Qt::FindDirectChildrenOnly)) {
        if (group->title().isEmpty()) continue;
        group->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        setAccessibleRole(group, QAccessible::Grouping);
        group->setAccessibleName(group->title());
        for (QWidget* w : host.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (w == group || w->isWindow() || qobject_cast<ShadedPanel*>(w)) continue;
            if (!group->geometry().contains(w->geometry())) continue;
            const QRect r = w->geometry().translated(-group->pos());
            const bool hidden = w->isHidden();
            w->setParent(group);
            w->setGeometry(r);
            if (!hidden) w->show();
        }
    }
    return byId;
}

}  // namespace quillary
