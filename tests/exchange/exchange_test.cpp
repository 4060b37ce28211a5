// Export to and import from files: what is written, what the book gains and the messages.
#include "exchange/exchange.h"

#include <sys/stat.h>

#include "core/book.h"
#include "core/records_in_scope.h"
#include "exchange/csv_format.h"
#include "exchange/delimited_text.h"
#include "support/document_support.h"
#include "support/test_support.h"

namespace quillary {
namespace {

using Texts = std::vector<std::string>;
using testing::readFile;
using testing::writeFile;

void add(BookDocument& document, const Texts& texts) {
    ASSERT_EQ(testing::addRecords(document, {texts}).outcomes,
              std::vector<Book::InsertResult>{Book::InsertResult::Inserted});
}

std::vector<Texts> textsOf(const Book& book) {
    std::vector<Texts> out;
    for (int i = 0; i < book.count(); ++i) out.push_back(book.at(i).texts());
    return out;
}

ExchangeSettings names(char separator = '\t', char delimiter = 0) {
    ExchangeSettings s;
    s.separator = separator;
    s.delimiter = delimiter;
    s.included.fill(false);
    s.included[0] = s.included[1] = true;
    return s;
}

const Notice kCompleted{"Import Completed.", "Information", MessageIcon::Information};

class ExchangeTest : public testing::TempDirTest {
protected:
    BookDocument document;
    const Book& book = document.book();
};

TEST_F(ExchangeTest, ExportWritesTheShownRecordsInBookOrder) {
    document.apply(edits::Resort{{1, 1}});
    add(document, {"Zoe", "Adams", "93/01/02", "Sales"});
    add(document, {"Al", "Young", "", "Sales"});
    add(document, {"Bo", "Hidden", "", "Stock"});
    add(document, {"Cy", "Brown", "", "Sales"});
    testing::hideFailing(
        document, [](const PersonRecord& r) { return r.text(FieldId::Division) == "Sales"; });

    const Notice n = exportRecords(path("out.txt"), recordsInScope(book).visible, names(),
                                   delimitedTextFormat());
    EXPECT_EQ(n, (Notice{"Export Completed.", "Information", MessageIcon::Information}));
    EXPECT_EQ(readFile(path("out.txt")),
              QByteArray("Zoe\tAdams\t\r\nCy\tBrown\t\r\nAl\tYoung\t\r\n"));
}

TEST_F(ExchangeTest, ExportReplacesAnExistingFileWhole) {
    writeFile(path("out.txt"), QByteArray(5000, 'x'));
    add(document, {"A", "B"});
    exportRecords(path("out.txt"), recordsInScope(book).visible, names(',', '"'),
                  delimitedTextFormat());
    EXPECT_EQ(readFile(path("out.txt")), QByteArray("\"A\",\"B\",\r\n"));
}

TEST_F(ExchangeTest, ExportThatCannotCreateTheFileSaysSo) {
    add(document, {"A", "B"});
    const Notice n = exportRecords(path("missing/out.txt"), recordsInScope(book).visible, names(),
                                   delimitedTextFormat());
    EXPECT_EQ(n, (Notice{"Could not create a file!", "ERROR", MessageIcon::Stop}));
    EXPECT_FALSE(QFileInfo::exists(path("missing")));
}

TEST_F(ExchangeTest, ImportAddsTheRecordsInSortedPlaces) {
    document.apply(edits::Resort{{1, 1}});
    add(document, {"Mo", "Miller", "93/01/02"});
    writeFile(path("in.txt"), "Zed\tZimmer\t\r\nAda\tAbbot\r\n\tnone\r\nKim\tMiller\t\r\n");

    const ImportOutcome outcome =
        importRecords(document, path("in.txt"), names(), delimitedTextFormat());
    EXPECT_TRUE(outcome.opened);
    EXPECT_EQ(outcome.added, 3);
    EXPECT_EQ(outcome.notices, std::vector<Notice>{kCompleted});
    // Equal keys keep the load order: the existing Miller first.
    EXPECT_EQ(textsOf(book), (std::vector<Texts>{
                                 {"Ada", "Abbot", "99/99/99", "", "", "", "", "", "", ""},
                                 {"Mo", "Miller", "93/01/02"},
                                 {"Kim", "Miller", "99/99/99", "", "", "", "", "", "", ""},
                                 {"Zed", "Zimmer", "99/99/99", "", "", "", "", "", "", ""},
                             }));
}

TEST_F(ExchangeTest, ImportOfAnEmptyFileStillCompletes) {
    writeFile(path("in.txt"), "");
    const ImportOutcome outcome =
        importRecords(document, path("in.txt"), names(), delimitedTextFormat());
    EXPECT_EQ(outcome.notices, std::vector<Notice>{kCompleted});
    EXPECT_EQ(book.count(), 0);
}

TEST_F(ExchangeTest, ImportOfAFileThatCannotBeOpenedChangesNothing) {
    add(document, {"A", "B"});
    ASSERT_EQ(mkfifo(path("fifo").toLocal8Bit().constData(), 0600), 0);
    QDir().mkdir(path("folder"));
    for (const char* name : {"absent.txt", "fifo", "folder"}) {
        const ImportOutcome outcome =
            importRecords(document, path(name), names(), delimitedTextFormat());
        EXPECT_FALSE(outcome.opened) << name;
        EXPECT_EQ(outcome.notices,
                  (std::vector<Notice>{Notice{"Import Failed! Text file in the wrong format.",
                                              "Error", MessageIcon::Stop}}))
            << name;
        EXPECT_EQ(book.count(), 1);
    }
}

TEST_F(ExchangeTest, FullBookTakesWhatFitsAndSaysSoOnce) {
    std::vector<Texts> records;
    for (int i = 0; i < Book::kCapacity - 2; ++i) records.push_back({"F" + std::to_string(i), "L"});
    testing::addRecords(document, records);
    writeFile(path("in.txt"), "A\tA\t\r\nB\tB\t\r\nC\tC\t\r\nD\tD\t\r\n");

    const ImportOutcome outcome =
        importRecords(document, path("in.txt"), names(), delimitedTextFormat());
    EXPECT_EQ(outcome.added, 2);
    EXPECT_EQ(outcome.leftOut, 2);
    EXPECT_TRUE(outcome.full);
    EXPECT_EQ(outcome.notices,
              (std::vector<Notice>{
                  {"The book is full: it holds 16,380 records, the most a book can hold.\r"
                   "The rest of the file was not imported.",
                   "WARNING", MessageIcon::Exclamation},
                  kCompleted}));
    ASSERT_EQ(book.count(), Book::kCapacity);
    EXPECT_EQ(book.at(0).text(FieldId::FirstName), "A");
}

TEST_F(ExchangeTest, ImportReadsNoMoreThanItsBound) {
    // A sparse file: what lies past the bound is never read.
    writeFile(path("in.txt"), "Ann\tLee\r\n");
    {
        QFile file(path("in.txt"));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(kMostImportedBytes + 10));
        ASSERT_EQ(file.write("Bob\tKay\r\n"), 9);
    }
    const ImportOutcome outcome =
        importRecords(document, path("in.txt"), names(), delimitedTextFormat());
    EXPECT_EQ(textsOf(book),
              (std::vector<Texts>{{"Ann", "Lee", "99/99/99", "", "", "", "", "", "", ""}}));
    EXPECT_EQ(outcome.notices, std::vector<Notice>{kCompleted});
}

TEST_F(ExchangeTest, ExportThenImportAddsCopies) {
    add(document,
        {"Ann", "Lee", "94/05/06", "Sales", "North", "Clerk", "555", "556", "a@b.c", "one\r\ntwo"});
    add(document, {"Bob", "", "", "", "", "", "", "", "", "x"});
    ExchangeSettings all;
    all.separator = ',';
    all.delimiter = '"';
    exportRecords(path("out.txt"), recordsInScope(book).visible, all, delimitedTextFormat());
    BookDocument copyDocument;
    const Book& copy = copyDocument.book();
    importRecords(copyDocument, path("out.txt"), all, delimitedTextFormat());
    EXPECT_EQ(textsOf(copy), (std::vector<Texts>{
                                 {"Ann", "Lee", "94/05/06", "Sales", "North", "Clerk", "555", "556",
                                  "a@b.c", "one  two"},
                                 {"Bob", "Unknown", "99/99/99", "", "", "", "", "", "", "x"},
                             }));
}

TEST_F(ExchangeTest, VCardAndCsvImportsTellWhatWasAddedAndSkipped) {
    struct Case {
        const char* file;
        QByteArray bytes;
        const char* message;
        ExchangeSettings settings{};
    };
    ExchangeSettings noDescription;
    noDescription.included[toIndex(FieldId::Description)] = false;
    for (const Case& c : {
             Case{"in.csv", "First Name,Last Name\r\nAnn,Lee\r\n,Nobody\r\nBo,Berg\r\n",
                  "Import Completed.\r2 records added.\r1 skipped: no first name."},
             Case{"in.vcf", "BEGIN:VCARD\r\nVERSION:4.0\r\nN:Lee;Ann;;;\r\nEND:VCARD\r\n",
                  "Import Completed.\r1 record added."},
             Case{"empty.CSV", "", "Import Completed.\r0 records added."},
             // Characters the code page cannot hold, in two records of three.
             Case{"names.csv",
                  "First Name,Last Name\r\nAnton\xc3\xadn,Dvo\xc5\x99\xc3\xa1k\r\n"
                  "Ann,Lee\r\nWang,\xe7\x8e\x8b\r\n",
                  "Import Completed.\r3 records added.\r2 records changed: characters the book "
                  "cannot hold were replaced by similar ones or \"?\"."},
             // Only in a field that is not imported: nothing changed.
             Case{"excluded.csv", "First Name,Last Name,Notes\r\nCy,Lee,\xe7\x8e\x8b\r\n",
                  "Import Completed.\r1 record added.", noDescription},
             Case{"excluded.vcf", "BEGIN:VCARD\r\nN:Lee;Cy\r\nNOTE:\xe7\x8e\x8b\r\nEND:VCARD\r\n",
                  "Import Completed.\r1 record added.", noDescription},
             Case{"names.vcf",
                  "BEGIN:VCARD\r\nN:Dvo\xc5\x99\xc3\xa1k;Anton\xc3\xadn\r\n"
                  "NOTE;CHARSET=ISO-8859-2:\xb3\r\nEND:VCARD\r\n",
                  "Import Completed.\r1 record added.\r1 record changed: characters the book "
                  "cannot hold were replaced by similar ones or \"?\"."},
         }) {
        writeFile(path(c.file), c.bytes);
        const ImportOutcome outcome =
            importRecords(document, path(c.file), c.settings, formatForPath(path(c.file)));
        EXPECT_EQ(outcome.notices,
                  (std::vector<Notice>{{c.message, "Information", MessageIcon::Information}}))
            << c.file;
    }
    EXPECT_EQ(book.count(), 9);
    std::vector<std::string> lastNames;
    for (int i = 0; i < book.count(); ++i) {
        const std::vector<std::string> texts = book.at(i).texts();
        lastNames.push_back(texts[1] + "/" + texts[9]);
    }
    std::sort(lastNames.begin(), lastNames.end());
    EXPECT_EQ(lastNames, (std::vector<std::string>{"?/", "Berg/", "Dvor\xe1k/", "Dvor\xe1k/l",
                                                   "Lee/", "Lee/", "Lee/", "Lee/", "Lee/"}));
}

TEST_F(ExchangeTest, VCardAndCsvExportsFollowTheFileName) {
    add(document, {"Ann", "Lee", "93/01/02"});
    exportRecords(path("out.CSV"), recordsInScope(book).visible, names(),
                  formatForPath(path("out.CSV")));
    EXPECT_EQ(readFile(path("out.CSV")), QByteArray("First Name,Last Name\r\nAnn,Lee\r\n"));
    exportRecords(path("out.vcf"), recordsInScope(book).visible, names(),
                  formatForPath(path("out.vcf")));
    EXPECT_TRUE(readFile(path("out.vcf")).startsWith("BEGIN:VCARD\r\nVERSION:4.0\r\n"));
    // Any other name takes the delimited text, whatever the settings' separator.
    exportRecords(path("out.dat"), recordsInScope(book).visible, names(),
                  formatForPath(path("out.dat")));
    EXPECT_EQ(readFile(path("out.dat")), QByteArray("Ann\tLee\t\r\n"));
}

TEST_F(ExchangeTest, FullBookStopsACsvImportWithTheSameMessage) {
    testing::addRecords(document, std::vector<Texts>(Book::kCapacity - 1, Texts{"F", "L"}));
    writeFile(path("in.csv"), "First Name\r\nA\r\nB\r\n");
    const ImportOutcome outcome =
        importRecords(document, path("in.csv"), ExchangeSettings{}, csvFormat());
    ASSERT_EQ(outcome.notices.size(), 2u);
    EXPECT_EQ(outcome.notices[0].caption, "WARNING");
    EXPECT_EQ(outcome.notices[1].text,
              "Import Completed.\r1 record added.\rThe rest of the file did not fit in the book.");
    EXPECT_EQ(book.count(), Book::kCapacity);
}

// A file of `rows` records in the format of its name's extension.
QByteArray fileOfRecords(const QString& name, int rows) {
    QByteArray out;
    if (name.endsWith(".csv")) out = "First Name,Last Name\r\n";
    for (int i = 0; i < rows; ++i) {
        const QByteArray n = QByteArray::number(i);
        if (name.endsWith(".csv")) {
            out += "F" + n + ",L" + n + "\r\n";
        } else if (name.endsWith(".vcf")) {
            out += "BEGIN:VCARD\r\nVERSION:3.0\r\nN:L" + n + ";F" + n + "\r\nEND:VCARD\r\n";
        } else {
            out += "F" + n + "\tL" + n + "\t\r\n";
        }
    }
    return out;
}

TEST_F(ExchangeTest, AStopRequestedImportAddsNothingAndSaysNothing) {
    // `asksBeforeStop`: how many asks answer "go on" first; 1 lets the read of a file of more
    // than one piece begin.
    const struct {
        const char* file;
        int rows;
        int asksBeforeStop;
    } cases[] = {
        {"in.txt", 3, 0},     {"in.csv", 3, 0},     {"in.vcf", 3, 0},
        {"in.txt", 10000, 1}, {"in.csv", 10000, 1}, {"in.vcf", 10000, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.file << ", " << c.rows << " rows");
        BookDocument held;
        testing::addRecords(held, {Texts{"Kept", "Record"}});
        const QString file = path(c.file);
        writeFile(file, fileOfRecords(c.file, c.rows));
        int asks = 0;
        const ImportOutcome outcome = importRecords(held, file, names(), formatForPath(file),
                                                    [&] { return asks++ >= c.asksBeforeStop; });
        EXPECT_TRUE(outcome.stopped);
        EXPECT_TRUE(outcome.notices.empty());
        EXPECT_EQ(outcome.added, 0);
        EXPECT_EQ(textsOf(held.book()), (std::vector<Texts>{Texts{"Kept", "Record"}}));
        // Without the request the same file is imported whole.
        const ImportOutcome whole =
            importRecords(held, file, names(), formatForPath(file), [] { return false; });
        EXPECT_FALSE(whole.stopped);
        EXPECT_EQ(whole.added, c.rows);
    }
}

TEST(ExchangeReaders, AReaderStopsWithinAFewThousandStepsOfTheRequest) {
    // The whole file comes in one piece: only the parse itself can see the request.
    for (const char* name : {"in.csv", "in.vcf"}) {
        SCOPED_TRACE(name);
        const QByteArray bytes = fileOfRecords(name, 10000);
        int handed = 0;
        int asks = 0;
        std::unique_ptr<RecordReader> reader =
            formatForPath(name).reader(names(), [&](const FieldViews&) { ++handed; });
        reader->setStopRequest([&] { return asks++ >= 1; });
        reader->feed(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
        reader->finish();
        EXPECT_TRUE(reader->stopped());
        EXPECT_EQ(asks, 2);
        EXPECT_LT(handed, 2000);
    }
}

}  // namespace
}  // namespace quillary
