#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include "support/test_support.h"

namespace quillary {
namespace {

QStringList readLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The libraries that do not reach Qt Widgets through anything they link: the logic libraries.
QSet<QString> logicLibraries() {
    QMap<QString, QStringList> links;
    static const QRegularExpression line(QStringLiteral("^\\d+ \\S+ (\\S+): ?(.*)$"));
    for (const QString& row : readLines(QStringLiteral(QUILLARY_LIBRARY_GRAPH))) {
        const auto match = line.match(row);
        if (match.hasMatch()) {
            links[match.captured(1)] =
                match.captured(2).split(QStringLiteral(", "), Qt::SkipEmptyParts);
        }
    }
    QSet<QString> logic;
    for (auto it = links.begin(); it != links.end(); ++it) {
        QSet<QString> seen;
        QStringList open{it.key()};
        bool widgets = false;
        while (!open.isEmpty() && !widgets) {
            const QString library = open.takeLast();
            if (seen.contains(library)) continue;
            seen.insert(library);
            widgets = library == QLatin1String("Qt Widgets");
            open += links.value(library);
        }
        if (!widgets) logic.insert(it.key());
    }
    return logic;
}

// A logic library keeps no state of its own between calls: no variable at namespace scope and
// no static variable that is not constant. What a run shares is handed to whoever needs it.
TEST(LogicLibraries, KeepNoMutableGlobalState) {
    const QSet<QString> logic = logicLibraries();
    ASSERT_TRUE(logic.contains(QStringLiteral("core")));
    ASSERT_TRUE(logic.contains(QStringLiteral("reports")));
    ASSERT_FALSE(logic.contains(QStringLiteral("kit")));

    // "static T name;" or "= ..." or "{...}" inside or outside a function, unless constant.
    static const QRegularExpression staticVariable(QStringLiteral(
        "^\\s*static\\s+(?!const\\b|constexpr\\b|inline\\b)[^;{(=]*?\\b\\w+\\s*(=|;|\\{)"));
    // A declaration at the start of a line, the namespace level in this code: "T* name = ...;".
    static const QRegularExpression namespaceVariable(QStringLiteral(
        "^(?!const\\b|constexpr\\b|inline\\b|using\\b|namespace\\b|class\\b|struct\\b|enum\\b|"
        "template\\b|typedef\\b|static_assert\\b|extern\\b|friend\\b|public\\b|private\\b|"
        "protected\\b|return\\b)[A-Za-z_][\\w:<>,*&\\s]*[\\s*&]\\w+\\s*(=|;|\\{)"));
    QStringList found;
    int files = 0;
    static const QRegularExpression sourceLine(QStringLiteral("^(\\S+) (.+)$"));
    for (const QString& row : readLines(QStringLiteral(QUILLARY_LIBRARY_SOURCES))) {
        const auto match = sourceLine.match(row);
        if (!match.hasMatch() || !logic.contains(match.captured(1))) continue;
        ++files;
        const QString path = match.captured(2);
        const QStringList lines = readLines(path);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString& text = lines[i];
            const bool global = namespaceVariable.match(text).hasMatch() &&
                                !text.section(QLatin1Char('='), 0, 0).contains(QLatin1Char('('));
            if (staticVariable.match(text).hasMatch() || global) {
                found << QStringLiteral("%1:%2: %3").arg(path).arg(i + 1).arg(text.trimmed());
            }
        }
    }
    EXPECT_GT(files, 0);
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace quillary
