// The Export/Import Options dialog and the export and import flows around it.
#include "exchange/exchange_dialog.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>

#include "core/book.h"
#include "support/document_support.h"
#include "support/grab.h"
#include "support/test_support.h"

namespace quillary {
namespace {

using testing::readFile;
using testing::writeFile;
using Texts = std::vector<std::string>;

template <typename T = QAbstractButton>
T* find(QDialog& dialog, int id) {
    T* w = dialog.findChild<T*>(QStringLiteral("id%1").arg(id));
    EXPECT_NE(w, nullptr) << "control " << id;
    return w;
}

void press(QDialog& dialog, int id) { find<QPushButton>(dialog, id)->click(); }

// A dialog script that clicks the given controls, types into the "Other" fields and presses OK.
testing::ScriptedServices::DialogScript choose(std::vector<int> clicks, QString otherSeparator = {},
                                               QString otherDelimiter = {}) {
    return [=](QDialog& dialog) {
        for (int id : clicks) find(dialog, id)->click();
        find<QLineEdit>(dialog, 132)->setText(otherSeparator);
        find<QLineEdit>(dialog, 137)->setText(otherDelimiter);
        press(dialog, 1);
    };
}

class ExchangeDialogTest : public testing::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        testing::addRecords(document, {{"Ann", "Lee", "94/05/06", "Sales"}, {"Bob", "Ray"}});
        // The windows redraw on every change the document tells of.
        QObject::connect(&document, &BookDocument::changed, [this] { redraw(); });
    }
    void redraw() {
        ++redraws;
        messagesAtRedraw = static_cast<int>(script().messages().size());
    }
    BookDocument document;
    const Book& book = document.book();
    int redraws = 0;
    int messagesAtRedraw = -1;
};

TEST_F(ExchangeDialogTest, StartsWithTabsNoDelimiterAndEveryField) {
    ExchangeDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), "Export/Import Options");
    for (int id : {130, 134, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109}) {
        EXPECT_TRUE(find(dialog, id)->isChecked()) << id;
    }
    for (int id : {131, 133, 135, 136}) EXPECT_FALSE(find(dialog, id)->isChecked()) << id;
    const std::vector<std::pair<int, QString>> texts{
        {130, "T&ABs"},   {133, "Co&mmas"},  {131, "O&ther :"},   {134, "&Nothing"},
        {135, "&Quotes"}, {136, "Ot&her :"}, {100, "First Name"}, {101, "Last Name"},
        {102, "Date"},    {103, "Division"}, {104, "Department"}, {105, "Position"},
        {106, "Phone"},   {107, "Fax"},      {108, "E-Mail"},     {109, "Description"},
        {2, "&Cancel"},   {1, "&OK"}};
    for (const auto& [id, text] : texts) EXPECT_EQ(find(dialog, id)->text(), text) << id;
    EXPECT_EQ(find<QLineEdit>(dialog, 132)->maxLength(), 1);
    EXPECT_EQ(find<QLineEdit>(dialog, 137)->maxLength(), 1);
    const ExchangeSettings s = dialog.settings();
    EXPECT_EQ(s.separator, '\t');
    EXPECT_EQ(s.delimiter, 0);
    dialog.show();
    testing::grabAndKeep(dialog, "exp_imp_dlg");
    dialog.close();
}

TEST_F(ExchangeDialogTest, SettingsFollowTheControls) {
    struct Case {
        std::vector<int> clicks;
        QString otherSeparator, otherDelimiter;
        char separator, delimiter;
    };
    for (const Case& c : std::vector<Case>{
             {{133, 135}, "", "", ',', '"'},
             {{131, 136}, ";", "\u00e9", ';', '\xe9'},
             {{131, 136}, "", "", '\0', '\0'},
             {{133, 135, 130, 134}, ";", "'", '\t', '\0'},
             {{136}, "", "\u20ac", '\t', '\x80'},
         }) {
        ExchangeDialog dialog;
        for (int id : c.clicks) find(dialog, id)->click();
        find<QLineEdit>(dialog, 132)->setText(c.otherSeparator);
        find<QLineEdit>(dialog, 137)->setText(c.otherDelimiter);
        const ExchangeSettings s = dialog.settings();
        EXPECT_EQ(s.separator, c.separator) << c.otherSeparator.toStdString();
        EXPECT_EQ(s.delimiter, c.delimiter) << c.otherDelimiter.toStdString();
    }
    ExchangeDialog dialog;
    for (int id : {100, 102, 109}) find(dialog, id)->click();
    const std::array<bool, 10> included{false, true, false, true, true,
                                        true,  true, true,  true, false};
    EXPECT_EQ(dialog.settings().included, included);
}

TEST_F(ExchangeDialogTest, ExportWritesTheFileAndSaysSo) {
    script().onNextModal(choose({133, 135, 102, 103, 104, 105, 106, 107, 108, 109}));
    script().answerNextSaveFile(path("staff.txt"));
    runExport(script(), nullptr, book);
    EXPECT_EQ(readFile(path("staff.txt")), QByteArray("\"Ann\",\"Lee\",\r\n\"Bob\",\"Ray\",\r\n"));
    EXPECT_EQ(script().fileDialogsRun(),
              (std::vector<std::pair<QString, QString>>{
                  {"Export To File", "*.txt;;CSV (*.csv);;vCard (*.vcf)"}}));
    ASSERT_EQ(script().messages().size(), 1u);
    EXPECT_EQ(script().messages()[0].notice(),
              (Notice{"Export Completed.", "Information", MessageIcon::Information}));
}

TEST_F(ExchangeDialogTest, ExportAsksBeforeReplacingAFile) {
    for (MessageResult answer : {MessageResult::No, MessageResult::Yes}) {
        writeFile(path("staff.txt"), "old");
        script().onNextModal(choose({101, 102, 103, 104, 105, 106, 107, 108, 109}));
        script().answerNextSaveFile(path("staff.txt"));
        script().answerNext(answer);
        runExport(script(), nullptr, book);
        const std::vector<testing::RecordedMessage> messages = script().takeMessages();
        ASSERT_GE(messages.size(), 1u);
        EXPECT_EQ(messages[0].notice(),
                  (Notice{"File Exists. Overwrite?", "Warning", MessageIcon::Information}));
        EXPECT_EQ(messages[0].buttons, MessageButtons::YesNo);
        if (answer == MessageResult::No) {
            EXPECT_EQ(messages.size(), 1u);
            EXPECT_EQ(readFile(path("staff.txt")), QByteArray("old"));
        } else {
            ASSERT_EQ(messages.size(), 2u);
            EXPECT_EQ(messages[1].text, "Export Completed.");
            EXPECT_EQ(readFile(path("staff.txt")), QByteArray("Ann\t\r\nBob\t\r\n"));
        }
    }
}

TEST_F(ExchangeDialogTest, ExportWritesTheFileTypeChosenUnderTheNameItGives) {
    struct Case {
        QString typed, filter, written;
        QByteArray begins;
    };
    const QByteArray csv = "First Name,Last Name\r\nAnn,Lee\r\n";
    const QByteArray vcf = "BEGIN:VCARD\r\n";
    const QByteArray text = "Ann\tLee\t\r\n";
    for (const Case& c : std::vector<Case>{
             {"people", "CSV (*.csv)", "people.csv", csv},
             {"people", "vCard (*.vcf)", "people.vcf", vcf},
             {"people", "*.txt", "people.txt", text},
             {"people", "*", "people", text},
             // A name with a format's extension is written as it will be read back.
             {"people.vcf", "CSV (*.csv)", "people.vcf", vcf},
             {"people.TXT", "vCard (*.vcf)", "people.TXT", text},
             // Any other extension stays; the type chosen decides.
             {"people.2024", "CSV (*.csv)", "people.2024", csv},
         }) {
        for (const QString& f : QDir(dirPath()).entryList(QDir::Files)) QFile::remove(path(f));
        script().onNextModal(choose({102, 103, 104, 105, 106, 107, 108, 109}));
        script().answerNextSaveFile(path(c.typed), c.filter);
        runExport(script(), nullptr, book);
        EXPECT_EQ(QDir(dirPath()).entryList(QDir::Files), QStringList{c.written})
            << c.typed.toStdString();
        EXPECT_TRUE(readFile(path(c.written)).startsWith(c.begins)) << c.written.toStdString();
        EXPECT_EQ(script().takeMessages().size(), 1u);
    }
}

TEST_F(ExchangeDialogTest, ExportAsksOnceAboutTheFileItWillReplace) {
    writeFile(path("people.csv"), "old");
    script().onNextModal(choose({}));
    script().answerNextSaveFile(path("people"), "CSV (*.csv)");
    script().answerNext(MessageResult::No);
    runExport(script(), nullptr, book);
    const std::vector<testing::RecordedMessage> messages = script().takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "File Exists. Overwrite?");
    EXPECT_EQ(readFile(path("people.csv")), QByteArray("old"));
    EXPECT_EQ(QDir(dirPath()).entryList(QDir::Files), QStringList{"people.csv"});
}

TEST_F(ExchangeDialogTest, CancelEndsExportAndImport) {
    script().onNextModal([](QDialog& d) { press(d, 2); });
    runExport(script(), nullptr, book);
    script().onNextModal(choose({}));
    script().answerNextSaveFile(std::nullopt);
    runExport(script(), nullptr, book);
    redraws = 0;
    script().onNextModal([](QDialog& d) { press(d, 2); });
    EXPECT_FALSE(runImport(script(), nullptr, document, 1));
    script().onNextModal(choose({}));
    script().answerNextOpenFile(std::nullopt);
    EXPECT_FALSE(runImport(script(), nullptr, document, 1));
    EXPECT_EQ(redraws, 0);
    EXPECT_TRUE(script().messages().empty());
    EXPECT_EQ(QDir(dirPath()).entryList(QDir::Files), QStringList());
}

TEST_F(ExchangeDialogTest, ImportAddsRecordsRedrawsAndSaysSo) {
    writeFile(path("in.txt"), "Cy\tDee\t\r\n");
    script().onNextModal(choose({102, 103, 104, 105, 106, 107, 108, 109}));
    script().answerNextOpenFile(path("in.txt"));
    redraws = 0;
    EXPECT_TRUE(runImport(script(), nullptr, document, 1));
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(messagesAtRedraw, 0);
    EXPECT_EQ(book.count(), 3);
    EXPECT_EQ(script().fileDialogsRun(),
              (std::vector<std::pair<QString, QString>>{
                  {"Import From File", "*.txt;;CSV (*.csv);;vCard (*.vcf)"}}));
    ASSERT_EQ(script().messages().size(), 1u);
    EXPECT_EQ(script().messages()[0].notice(),
              (Notice{"Import Completed.", "Information", MessageIcon::Information}));
}

TEST_F(ExchangeDialogTest, ImportReadsDatesInTheBooksFormatAndTellsOfTheRest) {
    writeFile(path("in.csv"),
              "First Name,Last Name,Date\r\nCy,Dee,20/04/84\r\nEd,Fox,04/20/84\r\n");
    script().onNextModal(choose({}));
    script().answerNextOpenFile(path("in.csv"));
    EXPECT_TRUE(runImport(script(), nullptr, document, 2));
    const std::vector<testing::RecordedMessage> messages = script().takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text,
              "Import Completed.\r2 records added.\r1 date could not be read: it is kept in the "
              "description.");
    std::vector<std::pair<std::string, std::string>> dates;
    for (int i = 0; i < book.count(); ++i) {
        dates.emplace_back(book.at(i).text(FieldId::EntryDate),
                           book.at(i).text(FieldId::Description));
    }
    EXPECT_TRUE(std::find(dates.begin(), dates.end(),
                          std::pair<std::string, std::string>("84/04/20", "")) != dates.end());
    EXPECT_TRUE(std::find(dates.begin(), dates.end(),
                          std::pair<std::string, std::string>("99/99/99", "Date: 04/20/84")) !=
                dates.end());
}

TEST_F(ExchangeDialogTest, ImportOfAMissingFileFailsWithoutRedrawing) {
    script().onNextModal(choose({}));
    script().answerNextOpenFile(path("absent.txt"));
    redraws = 0;
    runImport(script(), nullptr, document, 1);
    EXPECT_EQ(redraws, 0);
    ASSERT_EQ(script().messages().size(), 1u);
    EXPECT_EQ(
        script().messages()[0].notice(),
        (Notice{"Import Failed! Text file in the wrong format.", "Error", MessageIcon::Stop}));
}

struct KnownRecordsCase {
    const char* name;
    MessageResult answer;
    int records;          // in the book afterwards
    const char* message;  // the closing message; none when the import was cancelled
};

class ImportDuplicatesAsks : public ExchangeDialogTest,
                             public ::testing::WithParamInterface<KnownRecordsCase> {};

TEST_P(ImportDuplicatesAsks, OnceBeforeAdding) {
    const KnownRecordsCase& c = GetParam();
    writeFile(path("in.csv"), "First Name,Last Name,Date\r\nANN,Lee,1994-05-06\r\nCy,Dee,\r\n");
    script().onNextModal(choose({}));
    script().answerNextOpenFile(path("in.csv"));
    script().answerNext(c.answer);
    redraws = 0;
    EXPECT_TRUE(runImport(script(), nullptr, document, 1));
    const std::vector<testing::RecordedMessage> messages = script().takeMessages();
    ASSERT_EQ(messages.size(), *c.message ? 2u : 1u);
    EXPECT_EQ(messages[0].notice(), (Notice{"1 of the 2 records to import are already in the book.",
                                            "Import", MessageIcon::Question}));
    EXPECT_EQ(messages[0].buttons, MessageButtons::YesNoCancel);
    EXPECT_EQ(messages[0].yesText, "&Skip them");
    EXPECT_EQ(messages[0].noText, "&Import all");
    if (*c.message) {
        EXPECT_EQ(messages[1].text, c.message);
    }
    EXPECT_EQ(redraws, *c.message ? 1 : 0);
    EXPECT_EQ(book.count(), c.records);
    if (*c.message) {
        ASSERT_TRUE(document.undo().done);
        EXPECT_EQ(book.count(), 2);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Import, ImportDuplicatesAsks,
    ::testing::Values(
        KnownRecordsCase{"SkipThem", MessageResult::Yes, 3,
                         "Import Completed.\r1 record added.\r1 skipped: already in the book."},
        KnownRecordsCase{"ImportAll", MessageResult::No, 4, "Import Completed.\r2 records added."},
        KnownRecordsCase{"Cancel", MessageResult::Cancel, 2, ""}),
    [](const auto& info) { return std::string(info.param.name); });

class ImportOwnCardsAsks : public ExchangeDialogTest,
                           public ::testing::WithParamInterface<KnownRecordsCase> {};

// The book exported as vCard, Ann's division changed in the file, and the file imported back.
TEST_P(ImportOwnCardsAsks, OnceForAllChangedCards) {
    const KnownRecordsCase& c = GetParam();
    const RecordId ann = book.at(0).id();
    ASSERT_EQ(book.at(0).text(FieldId::FirstName), "Ann");
    script().onNextModal(choose({}));
    script().answerNextSaveFile(path("book.vcf"));
    runExport(script(), nullptr, book);
    script().takeMessages();
    QByteArray cards = readFile(path("book.vcf"));
    ASSERT_TRUE(cards.contains("\r\nORG:Sales\r\n"));
    writeFile(path("book.vcf"), cards.replace("\r\nORG:Sales\r\n", "\r\nORG:Stock\r\n"));

    script().onNextModal(choose({}));
    script().answerNextOpenFile(path("book.vcf"));
    script().answerNext(c.answer);
    EXPECT_TRUE(runImport(script(), nullptr, document, 1));
    const std::vector<testing::RecordedMessage> messages = script().takeMessages();
    ASSERT_EQ(messages.size(), *c.message ? 2u : 1u);
    EXPECT_EQ(messages[0].notice(),
              (Notice{"1 of the 2 cards to import are records of this book, changed since they "
                      "were exported.\rUpdate those records with the cards' fields?",
                      "Import", MessageIcon::Question}));
    EXPECT_EQ(messages[0].buttons, MessageButtons::YesNoCancel);
    EXPECT_EQ(messages[0].yesText, "&Update");
    EXPECT_EQ(messages[0].noText, "&Skip them");
    if (*c.message) {
        EXPECT_EQ(messages[1].text, c.message);
    }
    // Never added twice; the record keeps its id.
    EXPECT_EQ(book.count(), c.records);
    ASSERT_NE(document.find(ann), nullptr);
    EXPECT_EQ(document.find(ann)->text(FieldId::Division),
              c.answer == MessageResult::Yes ? "Stock" : "Sales");
    if (c.answer == MessageResult::Yes) {
        ASSERT_TRUE(document.undo().done);
        EXPECT_EQ(document.find(ann)->text(FieldId::Division), "Sales");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Import, ImportOwnCardsAsks,
    ::testing::Values(KnownRecordsCase{"Update", MessageResult::Yes, 2,
                                       "Import Completed.\r0 records added.\r1 record of the book "
                                       "updated from its card.\r1 card not added: its record is "
                                       "in the book."},
                      KnownRecordsCase{"SkipThem", MessageResult::No, 2,
                                       "Import Completed.\r0 records added.\r2 cards not added: "
                                       "their records are in the book."},
                      KnownRecordsCase{"Cancel", MessageResult::Cancel, 2, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillary
