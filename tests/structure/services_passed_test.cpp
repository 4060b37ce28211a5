#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include "support/test_support.h"

namespace quillary {
namespace {

// A Services reached without being handed over: a static or namespace-level variable of a
// Services type, or a way to fetch an installed one.
const QRegularExpression& globalServices() {
    static const QRegularExpression rule(QStringLiteral(
        "\\bServices::(instance|install)\\b|(?<![\\w.>])services\\(\\)|"
        "\\bstatic\\s+(?!const\\b|constexpr\\b)[\\w:<>\\s]*Services\\b[\\s*&]*\\w+\\s*[=;{]|"
        "^(inline\\s+)?[\\w:<>]*Services\\b[\\s*&]*\\w+\\s*[=;{]"));
    return rule;
}

TEST(ServicesSeam, TheRuleTellsAGlobalFromAPassedObject) {
    for (const char* line :
         {"Services* g_services = nullptr;", "static Services* current;",
          "static QtServices services;", "QtServices g_run{};", "quillary::Services* g = nullptr;",
          "    services().beep();", "Services::install(&s);", "return Services::instance();"}) {
        EXPECT_TRUE(globalServices().match(QString::fromLatin1(line)).hasMatch()) << line;
    }
    for (const char* line :
         {"    QtServices services;", "    Services& m_services;", "    m_services.beep();",
          "void tell(Services& services, QWidget* owner);", "class QtServices : public Services {",
          "    services.show(owner, notice);", "    m_context.services.beep();",
          "explicit AppContext(Services& runServices) : services(runServices) {}"}) {
        EXPECT_FALSE(globalServices().match(QString::fromLatin1(line)).hasMatch()) << line;
    }
}

// The program's one Services object is made in main() and handed to every window that needs it;
// none is kept where anything could reach it without being given it.
TEST(ServicesSeam, NoSourceOutsideTheTestsKeepsAGlobalServices) {
    const QDir root(QStringLiteral(QUILLARY_SOURCE_DIR));
    QStringList found;
    int files = 0;
    for (const QString& folder : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // The tests make their own scripted services; build folders hold no sources of ours.
        if (folder == QLatin1String("tests") || root.exists(folder + "/CMakeCache.txt")) continue;
        QDirIterator it(root.filePath(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            ++files;
            const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
            for (qsizetype i = 0; i < lines.size(); ++i) {
                const QString code = lines[i].section(QStringLiteral("//"), 0, 0);
                if (globalServices().match(code).hasMatch()) {
                    found << QStringLiteral("%1:%2: %3").arg(path).arg(i + 1).arg(lines[i]);
                }
            }
        }
    }
    EXPECT_GT(files, 100);
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace quillary
