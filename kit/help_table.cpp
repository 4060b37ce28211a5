/*
 * Reads the help table, which holds the texts of the help boxes and, for each window, which
 * control opens which box. HelpTable::parse works in order: first the boxes, then the boxes that
 * borrow another's texts, then the windows, whose references are checked against the finished
 * boxes. Ids are positive, and 0 serves throughout as the mark of an invalid one. Code that uses
 * the program's own table goes through HelpTable::program, which loads it once, and then looks up
 * entries with box and window.
 */
#include "help_table.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace quillary {
namespace {

// A whole positive number written as a JSON key ("110"); 0 when it is not one.
int idOf(const QString& key) {
    // Converting the number back and comparing rejects other spellings of it, such as "007" or
    // "+7". Two different keys can therefore never mean the same id.
    bool ok = false;
    const int id = key.toInt(&ok);
    return ok && id > 0 && QString::number(id) == key ? id : 0;
}

// Accepts JSON numbers only, so the string "110" gives 0 here. A fraction fails the comparison:
// 2.5 is cut to 2, which no longer equals it.
int idOf(const QJsonValue& value) {
    const double d = value.toDouble(-1);
    const int id = static_cast<int>(d);
    return value.isDouble() && d == id && id > 0 ? id : 0;
}

// Returns an empty table so that parse can report and leave in one statement. The helper `add`
// below uses it for the message alone.
std::optional<HelpTable> failed(QString* error, const QString& why) {
    if (error) *error = QStringLiteral("help table: ") + why;
    return std::nullopt;
}

}  // namespace

std::optional<HelpTable> HelpTable::parse(const QByteArray& json, QString* error) {
    QJsonParseError jsonError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &jsonError);
    if (jsonError.error != QJsonParseError::NoError || !doc.isObject()) {
        return failed(error, QStringLiteral("not a JSON object"));
    }
    HelpTable table;
    const QJsonObject boxes = doc.object().value(QStringLiteral("boxes")).toObject();
    // Boxes that share another box's texts are filled in once every box is read.
    QHash<int, int> textsOf;
    for (auto it = boxes.begin(); it != boxes.end(); ++it) {
        const int id = idOf(it.key());
        if (!id) return failed(error, QStringLiteral("box id %1 is not a number").arg(it.key()));
        const QJsonObject o = it.value().toObject();
        HelpBoxText box;
        box.caption = o.value(QStringLiteral("caption")).toString();
        // Required even of a box that borrows its texts, since only the texts are copied later.
        if (box.caption.isEmpty())
            return failed(error, QStringLiteral("box %1 has no caption").arg(id));
        if (o.contains(QStringLiteral("textsOf"))) {
            // An invalid reference is stored as 0. No box has that id, so the loop after this one
            // rejects it.
            textsOf.insert(id, idOf(o.value(QStringLiteral("textsOf"))));
        } else {
            for (const QJsonValue& t : o.value(QStringLiteral("texts")).toArray()) {
                box.texts << t.toString();
            }
            // A missing "texts" key reads as an empty array and is refused here as well.
            if (box.texts.isEmpty() || box.texts.size() > kMaxTexts) {
                return failed(error, QStringLiteral("box %1 has %2 texts, not 1 to %3")
                                         .arg(id)
                                         .arg(box.texts.size())
                                         .arg(kMaxTexts));
            }
        }
        table.m_boxes.emplace(id, std::move(box));
    }
    for (auto it = textsOf.cbegin(); it != textsOf.cend(); ++it) {
        const HelpBoxText* source = table.box(it.value());
        // Borrowing goes one step only. If 3 takes from 2 and 2 takes from 1, box 3 is refused,
        // because box 2 might still be empty when it is copied. This also stops a box from naming
        // itself.
        if (!source || textsOf.contains(it.value())) {
            return failed(
                error, QStringLiteral("box %1 takes the texts of a box with none").arg(it.key()));
        }
        table.m_boxes[it.key()].texts = source->texts;
    }

    const QJsonObject windows = doc.object().value(QStringLiteral("windows")).toObject();
    for (auto it = windows.begin(); it != windows.end(); ++it) {
        const QJsonObject o = it.value().toObject();
        WindowHelp help;
        // Checks and records one link from a control to a box. Both lists below go through it, so
        // a control named in "controls" and again in "opens" is caught as a duplicate.
        auto add = [&](int control, int box) -> bool {
            if (!control || !table.box(box)) {
                failed(error, QStringLiteral("%1: control %2 opens no box of the table")
                                  .arg(it.key())
                                  .arg(control));
                return false;
            }
            if (help.boxOf.contains(control)) {
                failed(error,
                       QStringLiteral("%1: control %2 is given twice").arg(it.key()).arg(control));
                return false;
            }
            help.boxOf.insert(control, box);
            return true;
        };
        for (const QJsonValue& v : o.value(QStringLiteral("controls")).toArray()) {
            // In this list the control and its box share an id: 110 opens box 110.
            if (!add(idOf(v), idOf(v))) return std::nullopt;
        }
        const QJsonObject opens = o.value(QStringLiteral("opens")).toObject();
        for (auto open = opens.begin(); open != opens.end(); ++open) {
            // Here the key is the control and the value the box, so several controls can open the
            // same one.
            if (!add(idOf(open.key()), idOf(open.value()))) return std::nullopt;
        }
        // The background is optional, but once given it has to name an existing box; an invalid
        // value becomes 0 and fails the lookup.
        if (o.contains(QStringLiteral("background"))) {
            help.background = idOf(o.value(QStringLiteral("background")));
            if (!table.box(help.background)) {
                return failed(
                    error,
                    QStringLiteral("%1: the background opens no box of the table").arg(it.key()));
            }
        }
        table.m_windows.emplace(it.key(), std::move(help));
    }
    return table;
}

// The first call loads and checks the table, and later calls return the same object. A missing or
// malformed resource ends the program, so callers need no error path.
const HelpTable& HelpTable::program() {
    static const HelpTable table = [] {
        QFile file(QStringLiteral(":/help/help_texts.json"));
        if (!file.open(QIODevice::ReadOnly)) qFatal("the help table is missing");
        QString error;
        auto parsed = parse(file.readAll(), &error);
        if (!parsed) qFatal("%s", qPrintable(error));
        // Moves the table out of the optional, which would otherwise be copied.
        return std::move(*parsed);
    }();
    return table;
}

// An unknown id, 0 included, gives nullptr; parse relies on this for its reference checks. The
// pointer refers into the table and must not outlive it.
const HelpBoxText* HelpTable::box(int id) const {
    const auto it = m_boxes.find(id);
    return it == m_boxes.end() ? nullptr : &it->second;
}

// Nullptr means that the table lists no help for a window of that template name.
const WindowHelp* HelpTable::window(const QString& templateName) const {
    const auto it = m_windows.find(templateName);
    return it == m_windows.end() ? nullptr : &it->second;
}

}  // namespace quillary
