#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include "support/test_support.h"

namespace quillary {
namespace {

QString readText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

struct Library {
    int folderPosition = 0;
    QString folder;
    QStringList links;
};

// The graph CMake builds, written at configure time: "<position> <folder> <library>: <links>".
QMap<QString, Library> cmakeGraph() {
    QMap<QString, Library> graph;
    const QString text = readText(QStringLiteral(QUILLARY_LIBRARY_GRAPH));
    static const QRegularExpression line(QStringLiteral("^(\\d+) (\\S+) (\\S+): ?(.*)$"));
    for (const QString& row : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const auto match = line.match(row);
        if (!match.hasMatch()) {
            ADD_FAILURE() << "unreadable graph line: " << row.toStdString();
            continue;
        }
        Library& library = graph[match.captured(3)];
        library.folderPosition = match.captured(1).toInt();
        library.folder = match.captured(2);
        library.links = match.captured(4).split(QStringLiteral(", "), Qt::SkipEmptyParts);
    }
    return graph;
}

// The README's graph block, one entry per line: "a, b -> x, y (a remark)" gives a and b the
// links x and y.
std::vector<std::pair<QStringList, QStringList>> readmeGraph() {
    const QString readme = readText(QStringLiteral(QUILLARY_SOURCE_DIR "/README.md"));
    const qsizetype intro = readme.indexOf(QStringLiteral("The library graph"));
    const qsizetype open = readme.indexOf(QStringLiteral("```\n"), intro);
    const qsizetype close = readme.indexOf(QStringLiteral("```\n"), open + 4);
    if (intro < 0 || open < 0 || close < 0) {
        ADD_FAILURE() << "the README has no library graph block";
        return {};
    }
    std::vector<std::pair<QStringList, QStringList>> lines;
    static const QRegularExpression remark(QStringLiteral("\\s*\\([^)]*\\)\\s*$"));
    for (const QString& row :
         readme.mid(open + 4, close - open - 4).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList sides = row.split(QStringLiteral("->"));
        if (sides.size() != 2) {
            ADD_FAILURE() << "unreadable README graph line: " << row.toStdString();
            continue;
        }
        QString links = sides[1];
        links.remove(remark);
        lines.emplace_back(sides[0].trimmed().split(QStringLiteral(", ")),
                           links.trimmed().split(QStringLiteral(", ")));
    }
    return lines;
}

QString describe(const QStringList& links) {
    QStringList sorted = links;
    sorted.sort();
    return sorted.join(QStringLiteral(", "));
}

TEST(LibraryGraph, CMakeGraphIsWritten) {
    const auto graph = cmakeGraph();
    ASSERT_TRUE(graph.contains(QStringLiteral("core")));
    EXPECT_EQ(graph[QStringLiteral("core")].links, QStringList{QStringLiteral("Qt Core")});
    EXPECT_EQ(graph[QStringLiteral("kit")].links,
              (QStringList{QStringLiteral("core"), QStringLiteral("quillary_resources"),
                           QStringLiteral("Qt Widgets")}));
}

// The README names every library once, with exactly the links CMake gives it.
TEST(LibraryGraph, ReadmeShowsTheGraphCMakeBuilds) {
    const auto graph = cmakeGraph();
    QMap<QString, QString> shown;
    for (const auto& [libraries, links] : readmeGraph()) {
        for (const QString& library : libraries) {
            EXPECT_FALSE(shown.contains(library)) << library.toStdString() << " is shown twice";
            shown[library] = describe(links);
        }
    }
    for (auto it = graph.begin(); it != graph.end(); ++it) {
        EXPECT_TRUE(shown.contains(it.key()))
            << "the README does not show " << it.key().toStdString();
        if (shown.contains(it.key())) {
            EXPECT_EQ(shown[it.key()], describe(it->links)) << "for " << it.key().toStdString();
        }
    }
    for (auto it = shown.begin(); it != shown.end(); ++it) {
        EXPECT_TRUE(graph.contains(it.key()))
            << "the README shows " << it.key().toStdString() << ", which CMake does not build";
    }
}

// Each README line rests only on the lines below it.
TEST(LibraryGraph, ReadmeLinesRestOnTheLinesBelow) {
    const auto lines = readmeGraph();
    const auto graph = cmakeGraph();
    for (size_t i = 0; i < lines.size(); ++i) {
        for (const QString& link : lines[i].second) {
            if (!graph.contains(link)) {
                continue;  // an outside library
            }
            bool below = false;
            for (size_t j = i + 1; j < lines.size(); ++j) {
                below = below || lines[j].first.contains(link);
            }
            EXPECT_TRUE(below) << lines[i].first.join(QStringLiteral(", ")).toStdString()
                               << " links " << link.toStdString()
                               << ", which is not on a line below it";
        }
    }
}

// The top CMakeLists adds the folders lowest layer first: a library links only libraries of its
// own folder and of folders added before it.
TEST(LibraryGraph, NoFolderLinksAFolderAddedAfterIt) {
    const auto graph = cmakeGraph();
    for (auto it = graph.begin(); it != graph.end(); ++it) {
        for (const QString& link : it->links) {
            if (graph.contains(link)) {
                EXPECT_LE(graph[link].folderPosition, it->folderPosition)
                    << it.key().toStdString() << " in " << it->folder.toStdString() << " links "
                    << link.toStdString() << " of " << graph[link].folder.toStdString()
                    << ", which is added after it";
            }
        }
    }
}

}  // namespace
}  // namespace quillary
