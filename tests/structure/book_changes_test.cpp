#include <QFile>
#include <QRegularExpression>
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
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
}

const QRegularExpression& mutableUse() {
    static const QRegularExpression rule(QStringLiteral(
        "(?<!const )\\bBook\\s*[&*]|\\bBook\\s+\\w+\\s*[;({=]|make_unique<Book>|\\bnew Book\\b|"
        "const_cast<\\s*(Book|PersonRecord|CategoryLists|CategoryList)\\b"));
    return rule;
}

TEST(BookChanges, TheRuleTellsAChangeableBookFromAView) {
    for (const char* line :
         {"void f(Book& book);", "Book* b = x;", "Book book;", "Book copy(x);",
          "auto b = std::make_unique<Book>();", "new Book;", "const_cast<Book&>(document.book())",
          "const_cast<CategoryLists&>(document.lists())",
          "auto& l = const_cast<CategoryList&>(lists.list(1));"}) {
        EXPECT_TRUE(mutableUse().match(QString::fromLatin1(line)).hasMatch()) << line;
    }
    for (const char* line :
         {"void f(const Book& book);", "const Book* b = x;", "class Book;", "Book::InsertResult r;",
          "BookDocument& document;", "const_cast<QObject*>(o)",
          "CategoryLists chosen = document.lists();"}) {
        EXPECT_FALSE(mutableUse().match(QString::fromLatin1(line)).hasMatch()) << line;
    }
}

// Only the document changes the book: every other library sees it as `const Book&` from the
// document, and none makes a book of its own or casts the const away. core/ holds the book and
// its file; document/ is the one way to change it. The document's category lists are seen as
// `const` too (a dialog works on a copy, which the document then takes by an edit), and none
// casts that away.
TEST(BookChanges, NoLibraryButTheDocumentChangesABook) {
    static const QRegularExpression sourceLine(QStringLiteral("^(\\S+) (.+)$"));
    QStringList found;
    int files = 0;
    for (const QString& row : readLines(QStringLiteral(QUILLARY_LIBRARY_SOURCES))) {
        const auto match = sourceLine.match(row);
        if (!match.hasMatch()) continue;
        const QString library = match.captured(1);
        if (library == QLatin1String("core") || library == QLatin1String("document")) continue;
        ++files;
        const QString path = match.captured(2);
        const QStringList lines = readLines(path);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString code = lines[i].section(QStringLiteral("//"), 0, 0);
            if (mutableUse().match(code).hasMatch()) {
                found << QStringLiteral("%1:%2: %3").arg(path).arg(i + 1).arg(lines[i].trimmed());
            }
        }
    }
    EXPECT_GT(files, 0);
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace quillary
