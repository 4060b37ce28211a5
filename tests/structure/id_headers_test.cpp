#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include "kit/dialog_template.h"
#include "support/test_support.h"

namespace quillary {
namespace {

// "BOOK_DLG" gives "BookDlg", the namespace of its ids.
QString namespaceFor(const QString& templateName) {
    QString name;
    for (const QString& word : templateName.split(QLatin1Char('_'))) {
        name += word.left(1) + word.mid(1).toLower();
    }
    return name;
}

// Each header beside a template names that template, keeps its ids in the namespace named after
// it, and names only ids that template's controls carry, each id once.
TEST(IdHeaders, NameOnlyControlsOfTheirTemplate) {
    const QDir dir(QStringLiteral(QUILLARY_SOURCE_DIR "/resources/templates"));
    const QStringList headers = dir.entryList({QStringLiteral("*_ids.h")});
    ASSERT_FALSE(headers.isEmpty());
    static const QRegularExpression templateLine(
        QStringLiteral("^// Control ids of the (\\w+) template\\.$"),
        QRegularExpression::MultilineOption);
    static const QRegularExpression namespaceLine(QStringLiteral("^namespace ids::(\\w+) \\{$"),
                                                  QRegularExpression::MultilineOption);
    static const QRegularExpression constant(
        QStringLiteral("inline constexpr int (k\\w+) =\\s*(\\d+);"));
    for (const QString& header : headers) {
        SCOPED_TRACE(header.toStdString());
        QFile file(dir.filePath(header));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());

        const QString name = templateLine.match(text).captured(1);
        ASSERT_FALSE(name.isEmpty()) << "the header does not say which template it belongs to";
        EXPECT_EQ(header, name.toLower() + QStringLiteral("_ids.h"));
        EXPECT_EQ(namespaceLine.match(text).captured(1), namespaceFor(name));
        const DialogTemplate* tmpl = findDialogTemplate(name);
        ASSERT_NE(tmpl, nullptr) << "no template " << name.toStdString();

        QSet<int> seen;
        int constants = 0;
        for (auto it = constant.globalMatch(text); it.hasNext();) {
            const auto match = it.next();
            const int id = match.captured(2).toInt();
            ++constants;
            EXPECT_NE(tmpl->control(id), nullptr) << match.captured(1).toStdString() << " = " << id
                                                  << " is no control of " << name.toStdString();
            EXPECT_FALSE(seen.contains(id)) << id << " is named twice";
            seen.insert(id);
        }
        EXPECT_GT(constants, 0) << "the header names no ids";
    }
}

}  // namespace
}  // namespace quillary
