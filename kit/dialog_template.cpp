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
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cstdlib>
#include <map>
#include <memory>

#include "accessible_role.h"
#include "bitmap_button.h"
#include "character_filter.h"
#include "shaded_panel.h"
#include "spine.h"

namespace quillary {
namespace {

QRect rectFrom(const QJsonValue& v) {
    const QJsonArray a = v.toArray();
    if (a.size() != 4) return {};
    return QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt());
}

}  // namespace

const ControlTemplate* DialogTemplate::control(int id) const {
    for (const auto& c : controls) {
        if (c.id == id) return &c;
    }
    return nullptr;
}

std::optional<DialogTemplate> parseDialogTemplate(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject o = doc.object();
    DialogTemplate t;
    t.name = o.value(QStringLiteral("name")).toString();
    t.caption = o.value(QStringLiteral("caption")).toString();
    const QJsonArray size = o.value(QStringLiteral("size")).toArray();
    if (t.name.isEmpty() || size.size() != 2) return std::nullopt;
    t.size = QSize(size[0].toInt(), size[1].toInt());
    if (o.contains(QStringLiteral("font"))) {
        const QJsonArray font = o.value(QStringLiteral("font")).toArray();
        t.fontFamily = font[0].toString();
        t.fontPoints = font[1].toInt(8);
    }
    for (const QJsonValue& v : o.value(QStringLiteral("controls")).toArray()) {
        const QJsonObject c = v.toObject();
        ControlTemplate ct;
        ct.id = c.value(QStringLiteral("id")).toInt(-1);
        ct.kind = c.value(QStringLiteral("kind")).toString();
        ct.text = c.value(QStringLiteral("text")).toString();
        ct.rect = rectFrom(c.value(QStringLiteral("rect")));
        for (const QJsonValue& f : c.value(QStringLiteral("flags")).toArray()) {
            ct.flags << f.toString();
        }
        ct.group = c.value(QStringLiteral("group")).toString();
        ct.className = c.value(QStringLiteral("class")).toString();
        ct.accessibleName = c.value(QStringLiteral("name")).toString();
        ct.limit = c.value(QStringLiteral("limit")).toInt(0);
        if (ct.kind.isEmpty()) return std::nullopt;
        t.controls.push_back(std::move(ct));
    }
    return t;
}

const DialogTemplate* findDialogTemplate(const QString& name) {
    static std::map<QString, std::unique_ptr<DialogTemplate>> cache;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second.get();
    QFile file(QStringLiteral(":/templates/%1.json").arg(name));
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    auto parsed = parseDialogTemplate(file.readAll());
    if (!parsed) qFatal("dialog template %s is malformed", qPrintable(name));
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
    m_baseX = (fm.horizontalAdvance(alphabet) / 26 + 1) / 2;
    m_baseY = fm.height();
    if (m_baseX <= 0) m_baseX = 6;
    if (m_baseY <= 0) m_baseY = 13;
}

int DialogUnits::x(int units) const { return (units * m_baseX + 2) / 4; }
int DialogUnits::y(int units) const { return (units * m_baseY + 4) / 8; }

QRect DialogUnits::rect(const QRect& u) const {
    return QRect(x(u.x()), y(u.y()), x(u.width()), y(u.height()));
}

QSize DialogUnits::size(const QSize& u) const { return QSize(x(u.width()), y(u.height())); }

QFont dialogFont(const DialogTemplate& tmpl) {
    QFont font(tmpl.fontFamily);
    font.setPointSize(tmpl.fontPoints);
    return font;
}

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

QHash<int, QWidget*> buildControls(QWidget& host, const DialogTemplate& tmpl,
                                   const ControlFactory& factory) {
    QHash<int, QWidget*> byId;
    host.setFont(dialogFont(tmpl));
    const DialogUnits du(host.font());
    host.setFixedSize(du.size(tmpl.size));
    if (!tmpl.caption.isEmpty()) host.setWindowTitle(tmpl.caption);
    QMap<QString, QButtonGroup*> groups;

    for (const ControlTemplate& c : tmpl.controls) {
        QWidget* w = factory ? factory(c, &host) : nullptr;
        const QString kind = c.kind;
        if (!w) {
            if (kind == QLatin1String("shade")) {
                w = new ShadedPanel(c.text, &host);
            } else if (kind == QLatin1String("text") || kind == QLatin1String("ctext") ||
                       kind == QLatin1String("rtext")) {
                auto* label = new QLabel(c.text, &host);
                label->setAlignment(kind == QLatin1String("ctext") ? Qt::AlignHCenter | Qt::AlignTop
                                    : kind == QLatin1String("rtext")
                                        ? Qt::AlignRight | Qt::AlignTop
                                        : Qt::AlignLeft | Qt::AlignTop);
                label->setTextFormat(Qt::PlainText);
                label->setWordWrap(c.hasFlag(QStringLiteral("wrap")));
                w = label;
            } else if (kind == QLatin1String("frame") || kind == QLatin1String("hline")) {
                auto* frame = new QFrame(&host);
                frame->setFrameShape(kind == QLatin1String("hline") ? QFrame::HLine : QFrame::Box);
                frame->setStyleSheet(QStringLiteral("color: black"));
                // Qt calls any QFrame a border, which AT-SPI reads as a window frame.
                setAccessibleRole(frame, kind == QLatin1String("hline") ? QAccessible::Separator
                                                                        : QAccessible::Grouping);
                w = frame;
            } else if (kind == QLatin1String("button") || kind == QLatin1String("bitmap")) {
                auto* button = kind == QLatin1String("bitmap") ? new BitmapButton(c.text, &host)
                                                               : new QPushButton(c.text, &host);
                button->setAutoDefault(false);
                button->setDefault(c.hasFlag(QStringLiteral("default")));
                w = button;
            } else if (kind == QLatin1String("radio")) {
                // The group below keeps the choice exclusive; auto-exclusivity stays on so
                // that the button reports itself as a radio button to screen readers.
                auto* radio = new QRadioButton(c.text, &host);
                QButtonGroup*& group = groups[c.group];
                if (!group) {
                    group = new QButtonGroup(&host);
                    group->setObjectName(QStringLiteral("group_") + c.group);
                }
                group->addButton(radio, c.id);
                w = radio;
            } else if (kind == QLatin1String("check")) {
                w = new QCheckBox(c.text, &host);
            } else if (kind == QLatin1String("edit")) {
                if (c.hasFlag(QStringLiteral("multiline"))) {
                    auto* edit = new QPlainTextEdit(&host);
                    edit->setTabChangesFocus(true);
                    w = edit;
                } else {
                    auto* edit = new QLineEdit(&host);
                    if (c.limit > 0) edit->setMaxLength(c.limit);
                    if (c.hasFlag(QStringLiteral("password")))
                        edit->setEchoMode(QLineEdit::Password);
                    edit->setValidator(new CharacterFilter(edit, &CharacterFilter::ansi));
                    edit->setFrame(true);
                    w = edit;
                }
            } else if (kind == QLatin1String("combo")) {
                auto* combo = new QComboBox(&host);
                combo->setEditable(true);
                combo->setInsertPolicy(QComboBox::NoInsert);
                if (c.limit > 0) combo->lineEdit()->setMaxLength(c.limit);
                combo->lineEdit()->setValidator(
                    new CharacterFilter(combo->lineEdit(), &CharacterFilter::ansi));
                w = combo;
            } else if (kind == QLatin1String("list")) {
                auto* list = new QListWidget(&host);
                list->setSortingEnabled(c.hasFlag(QStringLiteral("sorted")));
                w = list;
            } else if (kind == QLatin1String("custom") && c.className == QLatin1String("Spine")) {
                w = new Spine(&host);
            } else {
                qFatal("template %s: control kind %s has no widget", qPrintable(tmpl.name),
                       qPrintable(kind));
            }
        }
        if (c.id >= 0) w->setObjectName(QStringLiteral("id%1").arg(c.id));
        QRect r = du.rect(c.rect);
        if (kind == QLatin1String("combo")) {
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
        }
        if (c.hasFlag(QStringLiteral("disabled"))) w->setEnabled(false);
        if (c.hasFlag(QStringLiteral("hidden"))) w->hide();
        if (c.id >= 0) byId.insert(c.id, w);
    }
    return byId;
}

}  // namespace quillary
