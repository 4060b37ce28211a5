// The commands of quillary-tool on one small book, against what the program's own paths give.
#include "tool/tool.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include "core/book.h"
#include "core/data_file.h"
#include "core/folder_lock.h"
#include "core/options.h"
#include "core/records_in_scope.h"
#include "document/book_document.h"
#include "document/deleted_records.h"
#include "document/duplicate_decisions.h"
#include "exchange/exchange.h"
#include "lists/category_lists.h"
#include "lists/filter.h"
#include "reports/report_template.h"
#include "support/document_support.h"
#include "support/test_support.h"

namespace quillary {
namespace {

using testing::readFile;
using testing::writeFile;
using Texts = std::vector<std::string>;

struct Result {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Calls the tool inside the test process with a fresh ToolIo each time, so the bytes of one run
// don't mix with those of the next. The tool shares the test's working directory, which is why a
// bare DATA.dat and book() name the same file.
Result run(const QStringList& arguments) {
    ToolIo io;
    Result r;
    r.status = runTool(arguments, io);
    r.out = io.out;
    r.err = io.err;
    return r;
}

// Three records sorted by last name; one name holds a byte of the code page beyond ASCII.
void makeBook(Book& book) {
    // Key 1 is the last name. The records go in as Smith, Jones, Adams and the book holds them as
    // Adams, Jones, Smith, which is the order the exports below expect.
    book.setSortKeys({1, 1});
    // The texts stand in field order: first name, last name, date, division, department, position,
    // phone and so on. Fields beyond the end of a shorter list are empty. Bob's empty department
    // is deliberate data: the summary counts it as Unknown.
    for (const Texts& texts : {Texts{"Ann", "Smith", "93/01/02", "Sales", "North", "Clerk",
                                     "555-1000", "", "ann@x.org", "Desk 4"},
                               Texts{"Bob", "Jones", "94/03/04", "Stock", "", "Boss", "555-2000"},
                               Texts{"Zo\xE9", "Adams", "92/12/31", "Sales", "South", "Clerk"}}) {
        RecordPtr r = book.createRecord();
        r->setTexts(texts);
        book.insert(r);
    }
}

class ToolTest : public testing::TempDirTest {
protected:
    void SetUp() override {
        // The base comes first, because it enters the temporary folder in which the book is then
        // written.
        TempDirTest::SetUp();
        Book book;
        makeBook(book);
        // The local variable hides the method book(), so the path is spelled out here.
        writeFile(path("DATA.dat"), serializeBook(book));
    }
    QString book() const { return path("DATA.dat"); }
};

// --- check, lists, summary -------------------------------------------------------------------

TEST_F(ToolTest, CheckPrintsTheCountAndTheSortKey) {
    const Result r = run({"check", book()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, QByteArray("records: 3\nsort key: Last Name\n"));
    EXPECT_EQ(r.err, QByteArray());
    // A folder stands for its data file.
    EXPECT_EQ(run({"check", dirPath()}).out, r.out);
}

struct RefusedBook {
    const char* name;
    QByteArray bytes;  // empty: no file
    const char* message;
};

// Built on TempDirTest and not on ToolTest, so that the folder starts without a DATA.dat. The
// leading :: is needed for gtest's names, since a plain testing means quillary::testing inside
// this namespace.
class ToolRefusedBook : public testing::TempDirTest,
                        public ::testing::WithParamInterface<RefusedBook> {};

TEST_P(ToolRefusedBook, CheckFailsWithTheProgramsMessageAndWritesNothing) {
    if (!GetParam().bytes.isEmpty()) writeFile(path("DATA.dat"), GetParam().bytes);
    const Result r = run({"check", "DATA.dat"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, QByteArray());
    // The command, the path as it was typed and then the program's own message make up the line.
    EXPECT_EQ(r.err, QByteArray("quillary-tool: check: DATA.dat: ") + GetParam().message + "\n");
    // The messages speak of a new file being created, but check must not create one: a missing
    // book stays missing and a refused one stays alone in the folder.
    const QStringList left = QDir(dirPath()).entryList(QDir::Files);
    EXPECT_EQ(left, GetParam().bytes.isEmpty() ? QStringList() : QStringList{"DATA.dat"});
}

// Damaged has a good header followed by a single 16-bit number, where the file ends. OtherProgram
// differs in the creator name of its header, and its message repeats that name. The case names
// become part of the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToolRefusedBook,
    ::testing::Values(
        RefusedBook{"Missing", {}, "Cannot open the data file! A new file will be created."},
        RefusedBook{"Damaged", testing::Bytes().dataHeader().u16(5),
                    "Data file corrupted or in the wrong format! File not loaded."},
        RefusedBook{"OtherProgram",
                    testing::Bytes().dataHeader(0, 0, "Other").u16(0).u16(0).u16(1).u8(1),
                    "You are trying to open a data file created by Other. A new file (with the "
                    "same name) is created."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ToolTest, ListsPrintsEachListAsTheProgramHoldsIt) {
    // No record is in East, so that line can only come from the list file. North and South come
    // from the records, and the other two lists have no file here, so their values come from the
    // records as well. Unknown shows up in all three lists, even where each record has a value.
    CategoryList department(2, FieldId::Department, "LIST2.cmb", "Department");
    department.insertItem("East");
    writeFile(path("LIST2.cmb"), serializeListFile(department));
    const Result r = run({"lists", book()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, QByteArray("Division\tSales\n"
                                "Division\tStock\n"
                                "Division\tUnknown\n"
                                "Department\tEast\n"
                                "Department\tNorth\n"
                                "Department\tSouth\n"
                                "Department\tUnknown\n"
                                "Position\tBoss\n"
                                "Position\tClerk\n"
                                "Position\tUnknown\n"));
}

TEST_F(ToolTest, SummaryGivesTheSummaryWindowsCounts) {
    // Bob has no department and is counted as Unknown. One record of three is 33.3, and the total
    // reads 100.0 although the rounded rows add up to 99.9.
    Result r = run({"summary", book(), "--by", "department"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, QByteArray("North\t1\t33.3\n"
                                "South\t1\t33.3\n"
                                "Unknown\t1\t33.3\n"
                                "Totals:\t3\t100.0%\n"));
    // The options come before the book this time, and --by has its value after an equals sign. Two
    // of three records are in Sales, hence 66.7. The Unknown division has no records and gets no
    // row.
    r = run({"summary", "--csv", "--by=division", book()});
    EXPECT_EQ(r.out, QByteArray("Division,Count,Percent\n"
                                "Sales,2,66.7\n"
                                "Stock,1,33.3\n"
                                "Totals,3,100.0\n"));
}

TEST_F(ToolTest, SummaryAsCsvQuotesANameWithACommaOrAQuote) {
    Book book;
    for (const char* division : {"North, East", "Say \"Hi\"", "Sales"}) {
        RecordPtr r = book.createRecord();
        r->setTexts({"Ann", "Lee", "", division});
        book.insert(r);
    }
    writeFile(path("DATA.dat"), serializeBook(book));
    EXPECT_EQ(run({"summary", "--csv", "--by=division", this->book()}).out,
              QByteArray("Division,Count,Percent\n"
                         "\"North, East\",1,33.3\n"
                         "Sales,1,33.3\n"
                         "\"Say \"\"Hi\"\"\",1,33.3\n"
                         "Totals,3,100.0\n"));
}

// --- duplicates ------------------------------------------------------------------------------

class ToolDuplicates : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        Book book;
        book.setSortKeys({1, 1});
        for (const Texts& texts :
             {Texts{"Zo\xE9, Jr", "Adams", "92/12/31"}, Texts{"Zoe, Jr", "Adams", "92/12/31"},
              Texts{"Bob", "Jones", "92/12/31"},
              Texts{"Ann", "Smith", "93/01/02", "", "", "", "555-1000", "", "ann@x.org"},
              Texts{"ANN ", "Smith", "94/01/02", "", "", "", "555 1000", "", "ANN@x.org"}}) {
            RecordPtr r = book.createRecord();
            r->setTexts(texts);
            book.insert(r);
        }
        writeFile(path("DATA.dat"), serializeBook(book));
    }
};

TEST_F(ToolDuplicates, ListsThePairsWithTheirReasons) {
    Result r = run({"duplicates", book()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, QByteArray());
    EXPECT_EQ(r.out, QByteArray("Zo\xC3\xA9, Jr\tAdams\t\t\tZoe, Jr\tAdams\t\t\tsame date\n"
                                "Ann\tSmith\tann@x.org\t555-1000\tANN \tSmith\tANN@x.org\t555 "
                                "1000\tsame e-mail, same phone\n"));
    r = run({"duplicates", "--csv", book()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, QByteArray("First Name 1,Last Name 1,E-Mail 1,Phone 1,First Name 2,Last "
                                "Name 2,E-Mail 2,Phone 2,Reasons\n"
                                "\"Zo\xC3\xA9, Jr\",Adams,,,\"Zoe, Jr\",Adams,,,same date\n"
                                "Ann,Smith,ann@x.org,555-1000,ANN ,Smith,ANN@x.org,555 1000,"
                                "\"same e-mail, same phone\"\n"));
}

TEST_F(ToolDuplicates, LeavesOutThePairsCalledTwoPeople) {
    BookDocument document;
    ASSERT_TRUE(document.inspect(book()).empty());
    const RecordId zoe = document.book().at(0).id(), other = document.book().at(1).id();
    writeFile(path("DATA.dup"), serializeDecisions({{std::min(zoe, other), std::max(zoe, other)}}));
    Result r = run({"duplicates", book()});
    EXPECT_EQ(r.out, QByteArray("Ann\tSmith\tann@x.org\t555-1000\tANN \tSmith\tANN@x.org\t555 "
                                "1000\tsame e-mail, same phone\n"));

    // A damaged file of decisions is left as it is, and every pair is listed.
    writeFile(path("DATA.dup"), "QDUP damaged");
    r = run({"duplicates", book()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, ("quillary-tool: duplicates: " + path("DATA.dup") +
                      ": not a file of decisions the program wrote, so the pairs called two "
                      "people are listed too\n")
                         .toUtf8());
    EXPECT_EQ(r.out.count('\n'), 2);
    EXPECT_EQ(readFile(path("DATA.dup")), QByteArray("QDUP damaged"));
    EXPECT_EQ(QDir(dirPath()).entryList(QDir::Files), (QStringList{"DATA.dat", "DATA.dup"}));
}

TEST_F(ToolTest, DuplicatesOfABookWithoutAnyPrintNothingButTheHeading) {
    EXPECT_EQ(run({"duplicates", book()}).out, QByteArray());
    EXPECT_EQ(run({"duplicates", book(), "--csv"}).out,
              QByteArray("First Name 1,Last Name 1,E-Mail 1,Phone 1,First Name 2,Last Name 2,"
                         "E-Mail 2,Phone 2,Reasons\n"));
    EXPECT_EQ(run({"duplicates", path("absent.dat")}).status, 1);
}

// --- export ----------------------------------------------------------------------------------

struct ExportCase {
    const char* name;
    QStringList options;
    QByteArray expected;
};

class ToolExport : public ToolTest, public ::testing::WithParamInterface<ExportCase> {};

// Runs each case twice, once into a file and once with - as OUT. The file run must leave standard
// output empty, and the second run must put the very same bytes there, line ends included.
TEST_P(ToolExport, WritesTheExportButtonsBytes) {
    const Result r = run(QStringList{"export", book(), "out.txt"} + GetParam().options);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, QByteArray());
    EXPECT_EQ(r.out, QByteArray());
    EXPECT_EQ(readFile(path("out.txt")), GetParam().expected);
    // The same bytes on standard output.
    EXPECT_EQ(run(QStringList{"export", book(), "-"} + GetParam().options).out,
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ToolExport,
    ::testing::Values(
        ExportCase{
            "EveryFieldTabbed",
            {},
            "Zo\xE9\tAdams\t92/12/31\tSales\tSouth\tClerk\t\t\t\t\t\r\n"
            "Bob\tJones\t94/03/04\tStock\t\tBoss\t555-2000\t\t\t\t\r\n"
            "Ann\tSmith\t93/01/02\tSales\tNorth\tClerk\t555-1000\t\tann@x.org\tDesk 4\t\r\n"},
        ExportCase{"SomeFieldsQuotedWithCommas",
                   {"--separator", "comma", "--delimiter", "quote", "--fields",
                    "last-name,E-Mail,first name"},
                   "\"Zo\xE9\",\"Adams\",\"\",\r\n"
                   "\"Bob\",\"Jones\",\"\",\r\n"
                   "\"Ann\",\"Smith\",\"ann@x.org\",\r\n"},
        ExportCase{"OtherCharacters",
                   {"--separator=;", "--delimiter=|", "--fields=phone"},
                   "||;\r\n|555-2000|;\r\n|555-1000|;\r\n"},
        ExportCase{"FilteredByDivisionAndPosition",
                   {"--fields", "first-name", "--filter-division", "Sales", "--filter-division",
                    "Stock", "--filter-position", "Clerk"},
                   "Zo\xE9\t\r\nAnn\t\r\n"},
        ExportCase{"FilteredByAPeriodInTheOptionsDateFormat",
                   {"--fields", "first-name", "--from", "01/01/93", "--to", "12/31/94"},
                   "Bob\t\r\nAnn\t\r\n"},
        ExportCase{"Csv",
                   {"--format", "csv", "--fields", "first-name,department"},
                   "First Name,Department\r\nZo\xC3\xA9,South\r\nBob,\r\nAnn,North\r\n"},
        ExportCase{"VCard",
                   {"--format=vcf", "--filter-division", "Stock"},
                   "BEGIN:VCARD\r\n"
                   "VERSION:4.0\r\n"
                   "PRODID:-//Quillary//Quillary 1.0//EN\r\n"
                   "UID:urn:uuid:3fb43b71-f0ef-5f8c-9382-496329b148a0\r\n"
                   "FN:Bob Jones\r\n"
                   "N:Jones;Bob;;;\r\n"
                   "ORG:Stock\r\n"
                   "TITLE:Boss\r\n"
                   "TEL;TYPE=work,voice;VALUE=text:555-2000\r\n"
                   "X-QUILLARY-DATE:94/03/04\r\n"
                   "ANNIVERSARY:19940304\r\n"
                   "CATEGORIES:Stock,Boss\r\n"
                   "END:VCARD\r\n"},
        ExportCase{"FromADateOn", {"--fields", "first-name", "--from", "03/04/94"}, "Bob\t\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ToolTest, ExportEqualsTheProgramsExportWithTheSameChoices) {
    // The Filters dialog with Sales alone, then the Export button with commas and quotes.
    BookDocument document;
    ASSERT_TRUE(document.open(dirPath()).empty());
    testing::selectForFilter(document, 1, {"Sales"});
    document.applyFilter();
    const Book& program = document.book();
    ExchangeSettings settings;
    settings.separator = ',';
    settings.delimiter = '"';
    ASSERT_EQ(exportRecords(path("program.txt"), recordsInScope(program).visible, settings,
                            delimitedTextFormat()),
              exportCompletedNotice());

    ASSERT_EQ(run({"export", book(), "tool.txt", "--separator", "comma", "--delimiter", "quote",
                   "--filter-division", "Sales"})
                  .status,
              0);
    EXPECT_EQ(readFile(path("tool.txt")), readFile(path("program.txt")));
}

TEST_F(ToolTest, TheFormatFollowsTheFileNameAsInTheProgram) {
    for (const char* name : {"out.csv", "out.VCF", "out.text"}) {
        ASSERT_EQ(run({"export", book(), name}).status, 0) << name;
        BookDocument program;
        ASSERT_TRUE(program.open(dirPath()).empty());
        ASSERT_EQ(exportRecords(path("program"), recordsInScope(program.book()).visible,
                                ExchangeSettings(), formatForPath(name)),
                  exportCompletedNotice());
        EXPECT_EQ(readFile(path(name)), readFile(path("program"))) << name;
    }
    EXPECT_TRUE(readFile(path("out.csv")).startsWith("First Name,Last Name,Date,"));
    EXPECT_TRUE(readFile(path("out.VCF")).startsWith("BEGIN:VCARD\r\n"));
    EXPECT_TRUE(readFile(path("out.text")).startsWith("Zo\xE9\tAdams\t"));
}

TEST_F(ToolTest, ExportNeverWritesOverTheBookOrItsBackup) {
    writeFile(path("DATA.$$$"), "the previous book");
    const QByteArray before = readFile(book());
    for (const char* out : {"DATA.dat", "DATA.$$$"}) {
        const Result r = run({"export", book(), out});
        EXPECT_EQ(r.status, 1) << out;
        EXPECT_EQ(r.err, "quillary-tool: export: " + QByteArray(out) + " is the book itself\n");
    }
    EXPECT_EQ(readFile(book()), before);
    EXPECT_EQ(readFile(path("DATA.$$$")), QByteArray("the previous book"));
}

TEST_F(ToolTest, ExportIntoAMissingFolderFails) {
    // The tool doesn't make the missing folders, and the message names OUT as it was typed.
    const Result r = run({"export", book(), "no/such/out.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              QByteArray("quillary-tool: export: no/such/out.txt: Could not create a file!\n"));
}

TEST_F(ToolTest, ExportRefusesALinkPlantedBySomeoneElseInASharedStickyFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root gives links away";
    writeFile(path("victim"), "theirs");
    ASSERT_TRUE(QDir().mkdir(path("shared")));
    ASSERT_EQ(::chmod(QFile::encodeName(path("shared")).constData(), 01777), 0);
    ASSERT_TRUE(QFile::link(path("victim"), path("shared/out.txt")));
    ASSERT_EQ(::lchown(QFile::encodeName(path("shared/out.txt")).constData(), 65534, 65534), 0);
    const Result r = run({"export", book(), "shared/out.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              QByteArray("quillary-tool: export: shared/out.txt: Could not create a file!\n"));
    EXPECT_EQ(readFile(path("victim")), QByteArray("theirs"));
}

// --- import ----------------------------------------------------------------------------------

const QByteArray kImported("Cy\tBrown\t95/05/06\tSales\r\n\tNoFirst\r\nDi\tYoung\r\n");

TEST_F(ToolTest, ImportAddsAndSavesAsTheProgramDoes) {
    writeFile(path("in.txt"), kImported);
    const QByteArray before = readFile(book());
    const Result r = run({"import", book(), "in.txt"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, QByteArray());
    EXPECT_EQ(r.err, QByteArray());
    EXPECT_EQ(readFile(path("DATA.$$$")), before);

    // The Import button on the same book, then the book saved as at shutdown.
    QDir().mkpath(path("program"));
    writeFile(path("program/DATA.dat"), before);
    BookDocument program;
    ASSERT_TRUE(program.open(path("program")).empty());
    ASSERT_TRUE(
        importRecords(program, path("in.txt"), ExchangeSettings(), delimitedTextFormat()).opened);
    ASSERT_FALSE(program.save());
    EXPECT_EQ(readFile(book()), readFile(path("program/DATA.dat")));

    EXPECT_EQ(run({"export", book(), "-", "--fields", "first-name,last-name,date"}).out,
              QByteArray("Zo\xE9\tAdams\t92/12/31\t\r\n"
                         "Cy\tBrown\t95/05/06\t\r\n"
                         "Bob\tJones\t94/03/04\t\r\n"
                         "Ann\tSmith\t93/01/02\t\r\n"
                         "Di\tYoung\t99/99/99\t\r\n"));
}

struct ToolDuplicatesCase {
    const char* name;
    QStringList options;
    const char* err;
    const char* records;
};

class ToolImportDuplicates : public ToolTest,
                             public ::testing::WithParamInterface<ToolDuplicatesCase> {};

// Ann is in the book (the same date); the second Cy is the first one again (the same date).
TEST_P(ToolImportDuplicates, AreToldAndKeptOrSkipped) {
    writeFile(path("in.txt"),
              "ann\tSMITH\t93/01/02\r\nCy\tBrown\t95/05/06\r\n"
              "Cy\tBrown\t95/05/06\r\nDi\tSmith\t93/01/02\r\n");
    const Result r = run(QStringList{"import", book(), "in.txt"} + GetParam().options);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, QByteArray(GetParam().err));
    EXPECT_EQ(run({"check", book()}).out, QByteArray(GetParam().records));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ToolImportDuplicates,
    ::testing::Values(
        ToolDuplicatesCase{"KeptByDefault",
                           {},
                           "quillary-tool: import: in.txt: 2 of the 4 records to import are "
                           "already in the book: imported (--duplicates skip leaves them out)\n",
                           "records: 7\nsort key: Last Name\n"},
        ToolDuplicatesCase{"Kept",
                           {"--duplicates", "keep"},
                           "quillary-tool: import: in.txt: 2 of the 4 records to import are "
                           "already in the book: imported (--duplicates skip leaves them out)\n",
                           "records: 7\nsort key: Last Name\n"},
        ToolDuplicatesCase{"Skipped",
                           {"--duplicates=skip"},
                           "quillary-tool: import: in.txt: 2 of the 4 records to import are "
                           "already in the book: skipped\n",
                           "records: 5\nsort key: Last Name\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ToolTest, ImportOfTheBooksOwnCardsUpdatesOnlyWhenAsked) {
    ASSERT_EQ(run({"export", book(), "out.vcf"}).status, 0);
    QByteArray cards = readFile(path("out.vcf"));
    const qsizetype at = cards.indexOf("TEL;TYPE=work,voice;VALUE=text:555-1000\r\n");
    ASSERT_GE(at, 0);
    // Ann's card, and the UID that names her record.
    const qsizetype uid = cards.lastIndexOf("UID:", at);
    const QByteArray annUid = cards.mid(uid, cards.indexOf("\r\n", uid) - uid);
    writeFile(path("out.vcf"), cards.replace("555-1000", "555-1999"));

    Result r = run({"import", book(), "out.vcf", "--verbose"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, QByteArray("quillary-tool: import: out.vcf: 3 cards are records of the "
                                "book: not added again, and not updated without "
                                "--update-matching\n"));
    EXPECT_EQ(r.out, QByteArray("Import Completed.\n0 records added.\n3 cards not added: their "
                                "records are in the book.\n"));
    EXPECT_EQ(run({"export", book(), "-", "--fields", "first-name,phone"}).out,
              QByteArray("Zo\xE9\t\t\r\nBob\t555-2000\t\r\nAnn\t555-1000\t\r\n"));

    r = run({"import", book(), "out.vcf", "--update-matching"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, QByteArray("quillary-tool: import: out.vcf: 3 cards are records of the "
                                "book: not added again, 1 updated\n"));
    EXPECT_EQ(run({"export", book(), "-", "--fields", "first-name,phone"}).out,
              QByteArray("Zo\xE9\t\t\r\nBob\t555-2000\t\r\nAnn\t555-1999\t\r\n"));
    // The same record, under the same id.
    const QByteArray again = run({"export", book(), "-", "--format", "vcf"}).out;
    const qsizetype annAgain = again.lastIndexOf("UID:", again.indexOf("555-1999"));
    EXPECT_EQ(again.mid(annAgain, annUid.size() + 2), annUid + "\r\n");
}

TEST_F(ToolTest, ImportThatCannotKeepTheBackupSavesAndSaysSo) {
    writeFile(path("in.txt"), kImported);
    ASSERT_TRUE(QDir().mkdir(path("DATA.$$$")));
    const Result r = run({"import", book(), "in.txt"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, ("quillary-tool: import: " + book() +
                      ": The data was saved, but the previous version could not be kept as "
                      "DATA.$$$: something other than a file of yours is in its place.\n")
                         .toUtf8());
    EXPECT_EQ(run({"check", book()}).out, QByteArray("records: 5\nsort key: Last Name\n"));
}

TEST_F(ToolTest, ImportIntoAMissingBookMakesIt) {
    writeFile(path("in.txt"), kImported);
    // Only the book may be missing, not its folder: the folder has to exist to be locked, as
    // ImportNeedsTheFoldersLock shows.
    QDir().mkpath(path("new"));
    const Result r = run({"import", path("new"), "in.txt", "--verbose"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, QByteArray("Import Completed.\n"));
    // Cy and Di make 2, the row without a first name being skipped. The key is First Name because
    // a new book is made here, without the Last Name key set in makeBook().
    EXPECT_EQ(run({"check", path("new")}).out, QByteArray("records: 2\nsort key: First Name\n"));
}

TEST_F(ToolTest, ImportOfCsvTellsTheCountsWhenAsked) {
    // The header puts the last name first, so the columns must be matched by their titles:
    // Brown,Cy has to become Cy Brown. The second row has nothing between its commas for the first
    // name and is the one skipped.
    writeFile(path("in.csv"), "Last Name,First Name,Division\r\nBrown,Cy,Sales\r\nNoFirst,,X\r\n");
    const Result r = run({"import", book(), "in.csv", "--verbose"});
    EXPECT_EQ(r.status, 0);
    // For CSV the counts follow the completion line; the tabbed import above prints that line
    // alone.
    EXPECT_EQ(r.out, QByteArray("Import Completed.\n1 record added.\n1 skipped: no first name.\n"));
    EXPECT_EQ(run({"export", book(), "-", "--fields", "first-name,last-name,division"}).out,
              QByteArray("Zo\xE9\tAdams\tSales\t\r\n"
                         "Cy\tBrown\tSales\t\r\n"
                         "Bob\tJones\tStock\t\r\n"
                         "Ann\tSmith\tSales\t\r\n"));
}

TEST_F(ToolTest, ImportIntoABookThatBecomesFullSavesWhatFittedAndSaysSo) {
    Book full;
    std::vector<RecordPtr> records;
    for (int i = 0; i < Book::kCapacity - 1; ++i) {
        records.push_back(std::make_unique<PersonRecord>(Texts{"F" + std::to_string(i), "L"}));
    }
    full.setLoadedRecords(std::move(records));
    writeFile(book(), serializeBook(full));
    writeFile(path("in.txt"), kImported + "Ed\tOak\r\nFay\tPine\r\n");
    const Result r = run({"import", book(), "in.txt"});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, QStringLiteral("quillary-tool: import: %1: The book is full: it holds 16,380 "
                                    "records, the most a book can hold. The rest of the file was "
                                    "not imported. 1 record added, 3 did not fit.\n")
                         .arg(book())
                         .toUtf8());
    EXPECT_EQ(run({"check", book()}).out, QByteArray("records: 16380\nsort key: First Name\n"));
}

TEST_F(ToolTest, ImportTellsOfDatesItCouldNotReadAndCharactersItReplaced) {
    // The book's options say DD/MM/YY.
    Options options;
    options.setWord(Options::kDateMMDDYY, 0);
    options.setWord(Options::kDateDDMMYY, 1);
    ASSERT_TRUE(saveOptionsFile(options, dirPath()));
    writeFile(path("in.csv"),
              "First Name,Date\r\nCy,20/04/84\r\nDi,04/20/84\r\nEd\xc5\x99,soon\r\n");
    const Result r = run({"import", book(), "in.csv"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, QByteArray("quillary-tool: import: in.csv: 1 record changed: characters the "
                                "book cannot hold were replaced by similar ones or \"?\"\n"
                                "quillary-tool: import: in.csv: 2 dates could not be read: they "
                                "are kept in the descriptions\n"));
    EXPECT_EQ(run({"export", book(), "-", "--fields", "first-name,date,description"}).out,
              QByteArray("Zo\xE9\t92/12/31\t\t\r\n"
                         "Bob\t94/03/04\t\t\r\n"
                         "Ann\t93/01/02\tDesk 4\t\r\n"
                         "Cy\t84/04/20\t\t\r\n"
                         "Di\t99/99/99\tDate: 04/20/84\t\r\n"
                         "Edr\t99/99/99\tDate: soon\t\r\n"));
}

TEST_F(ToolTest, ImportIsRefusedWhileTheProgramHoldsTheFolder) {
    writeFile(path("in.txt"), kImported);
    // Plays the running program: the lock is held until this object goes at the end of the test,
    // so the tool, though called in the same process, must be refused.
    FolderLock program;
    ASSERT_EQ(program.lock(dirPath()), FolderLock::Outcome::Locked);
    const QByteArray before = readFile(book());
    const Result r = run({"import", book(), "in.txt"});
    EXPECT_EQ(r.status, 1);
    // The message names the folder and not the book, since it is the folder that is locked.
    EXPECT_EQ(r.err, QStringLiteral("quillary-tool: import: %1: Program is already running.\n")
                         .arg(dirPath())
                         .toUtf8());
    EXPECT_EQ(readFile(book()), before);
    // A save would have left this file behind, so its absence shows that none was begun.
    EXPECT_FALSE(QFile::exists(path("DATA.$$$")));
}

TEST_F(ToolTest, ImportNeedsTheFoldersLock) {
    writeFile(path("in.txt"), kImported);
    // The folder gone does not exist, so there is nothing to lock. The import must stop there and,
    // as the last check tells, not make the folder on its way.
    const Result r = run({"import", path("gone/DATA.dat"), "in.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, QStringLiteral("quillary-tool: import: %1: the folder cannot be locked "
                                    "against the program, so nothing is imported\n")
                         .arg(path("gone"))
                         .toUtf8());
    EXPECT_FALSE(QFile::exists(path("gone")));
}

TEST_F(ToolTest, ImportChangesNothingWhenItFails) {
    const QByteArray before = readFile(book());
    // A folder given as IN exists but can't be read as a text file, so the import fails after the
    // book was found.
    QDir().mkpath(path("folder"));
    Result r = run({"import", book(), "folder"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, QByteArray("quillary-tool: import: folder: Import Failed! Text file in the "
                                "wrong format.\n"));
    // A book the program would refuse is not saved over.
    writeFile(path("in.txt"), kImported);
    QDir().mkpath(path("bad"));
    // A good header and then one lone number, the same bytes as the Damaged case of
    // ToolRefusedBook.
    const QByteArray damaged = testing::Bytes().dataHeader().u16(5);
    writeFile(path("bad/DATA.dat"), damaged);
    r = run({"import", path("bad"), "in.txt"});
    EXPECT_EQ(r.status, 1);
    // The first 22 characters are the tool's name and the command. The path between them and the
    // closing message is left unchecked.
    EXPECT_EQ(r.err.left(22), QByteArray("quillary-tool: import:"));
    EXPECT_TRUE(r.err.endsWith("Data file corrupted or in the wrong format! File not loaded.\n"));
    EXPECT_EQ(readFile(path("bad/DATA.dat")), damaged);
    // With the damaged bytes unchanged and no second file beside them, neither a save nor its
    // DATA.$$$ took place.
    EXPECT_EQ(QDir(path("bad")).entryList(QDir::Files), QStringList{"DATA.dat"});
    // Checked last, so that it covers both failed imports.
    EXPECT_EQ(readFile(book()), before);
    EXPECT_FALSE(QFile::exists(path("DATA.$$$")));
}

// --- report --------------------------------------------------------------------------------

struct ReportCase {
    const char* name;
    QStringList options;
    QByteArray expected;
};

class ToolReport : public ToolTest, public ::testing::WithParamInterface<ReportCase> {};

// As with export, the file and standard output must get the same bytes. The options choose the
// layout, and the records come from the book of three.
TEST_P(ToolReport, WritesTheReportsText) {
    const Result r = run(QStringList{"report", book(), "report.txt"} + GetParam().options);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, QByteArray());
    EXPECT_EQ(readFile(path("report.txt")), GetParam().expected);
    EXPECT_EQ(run(QStringList{"report", book(), "-"} + GetParam().options).out,
              GetParam().expected);
}

// In rows, a title is followed by its value, indented by three spaces, and a line of one space
// ends the record; Adams has no phone, so a line of one space stands for the value too. Grouping
// prints the division once as a heading and leaves it out of the records, although --fields asks
// for it. In columns, values are padded to a fixed width, here 16 for the first name and 8 for the
// date, and --order-by date puts Ann before Bob.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToolReport,
    ::testing::Values(ReportCase{"InRows",
                                 {"--fields", "last-name,phone"},
                                 "Last Name\r\n   Adams\r\nPhone\r\n \r\n \r\n"
                                 "Last Name\r\n   Jones\r\nPhone\r\n   555-2000\r\n \r\n"
                                 "Last Name\r\n   Smith\r\nPhone\r\n   555-1000\r\n \r\n"},
                      ReportCase{
                          "GroupedByDivision",
                          {"--fields", "first-name,division", "--group-by", "division"},
                          "Sales\r\n   First Name\r\n      Zo\xE9\r\n \r\n   First Name\r\n      "
                          "Ann\r\n \r\n"
                          "Stock\r\n   First Name\r\n      Bob\r\n \r\n"},
                      ReportCase{"InColumnsByDate",
                                 {"--columns", "--fields", "first-name,date", "--order-by", "date"},
                                 "First Name      Date    \r\n"
                                 "Zo\xE9             92/12/31\r\n"
                                 "Ann             93/01/02\r\n"
                                 "Bob             94/03/04\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ToolTest, ReportTakesATemplatesOptions) {
    ReportTemplate phones;
    phones.name = "Phone list";
    // Clears whatever the default options have set, so that the two fields and the two layout
    // flags below are the only ones on.
    phones.options.flags.fill(false);
    phones.options.flags[toIndex(FieldId::LastName)] = true;
    phones.options.flags[toIndex(FieldId::Phone)] = true;
    phones.options.setFlag(ReportOptions::kInColumns, true);
    phones.options.setFlag(ReportOptions::kPortrait, true);
    // With this group Adams and Smith, both in Sales, come before Jones in Stock, although Jones
    // stands second by last name.
    phones.group = 3;
    phones.font.height = 200;
    ReportTemplateList list;
    list.insert(phones);
    // The tool is given no path for the templates and looks for data.rpt in the book's folder, so
    // the file must lie there under that name.
    ASSERT_TRUE(writeReportTemplates(path("data.rpt"), list));
    // The name is found whatever its case: the template was stored as Phone list.
    const Result r = run({"report", book(), "-", "--template", "PHONE LIST"});
    EXPECT_EQ(r.status, 0);
    // Grouped by division, an empty row before each group.
    EXPECT_EQ(r.out, QByteArray("Last Name       Phone           \r\n"
                                "                \r\n"
                                "Adams                           \r\n"
                                "Smith           555-1000        \r\n"
                                "                \r\n"
                                "Jones           555-2000        \r\n"));
    const Result missing = run({"report", book(), "-", "--template", "Nope"});
    // Status 1 and not 2: the command line is well formed, and only the templates in the folder
    // decide whether the name exists.
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err,
              QByteArray("quillary-tool: report: no report template Nope in data.rpt\n"));
}

TEST_F(ToolTest, ReportFailsWithThePrintOptionsMessages) {
    // No --fields here, so the default choice of fields is laid out in columns and doesn't fit
    // across the page.
    Result r = run({"report", book(), "-", "--columns"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, QByteArray("quillary-tool: report: Report too Wide! Select less columns, "
                                "choose smaller font, or switch to Landscape.\n"));
    EXPECT_EQ(r.out, QByteArray());
    // A lone comma names no field. Export refuses the same text as a usage error with status 2,
    // while report gives 1.
    r = run({"report", book(), "-", "--fields", ","});
    EXPECT_EQ(r.status, 1);
    // These 23 characters are the tool's name and the command, with the space after them; the
    // wording that follows is left open.
    EXPECT_EQ(r.err.left(23), QByteArray("quillary-tool: report: "));
    EXPECT_EQ(run({"report", book(), "DATA.dat"}).err,
              QByteArray("quillary-tool: report: DATA.dat is the book itself\n"));
}

TEST_F(ToolTest, ReportAsPdfHoldsThePrintedPages) {
    // The ending chooses PDF, in capitals as well.
    ASSERT_EQ(run({"report", book(), "staff.PDF", "--fields", "first-name,last-name"}).status, 0);
    const QByteArray pdf = readFile(path("staff.PDF"));
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    // The tests above have run by now, so without pdftotext only the reading of the pages is left
    // out, and the test is reported as skipped.
    if (pdftotext.isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
    QProcess reader;
    // The final - sends the text to standard output, where it is read below.
    reader.start(pdftotext, {"-layout", path("staff.PDF"), "-"});
    ASSERT_TRUE(reader.waitForFinished(30000));
    const QString text = QString::fromUtf8(reader.readAllStandardOutput());
    // Any run of spaces and line breaks may stand between the words, because -layout keeps the
    // spacing of the page. The code page byte E9 must have become a real é in the PDF.
    EXPECT_TRUE(text.contains(QRegularExpression("First Name\\s+Zo\u00e9\\s+Last Name\\s+Adams")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression("Ann\\s+Last Name\\s+Smith")))
        << text.toStdString();
}

// --- usage -----------------------------------------------------------------------------------

struct UsageCase {
    QStringList arguments;
    // Without the line end, which the test adds.
    const char* error;
};

class ToolUsage : public ToolTest, public ::testing::WithParamInterface<UsageCase> {};

// Status 2 is kept for command lines that are wrong in themselves. Failures that depend on the
// files, such as a missing book, give 1 in the tests above. The whole error is compared, so a
// second line would fail.
TEST_P(ToolUsage, IsOneLineAndExitStatusTwo) {
    const Result r = run(GetParam().arguments);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, QByteArray());
    EXPECT_EQ(r.err, QByteArray(GetParam().error) + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ToolUsage,
    ::testing::Values(
        UsageCase{{}, "quillary-tool: no command given (see quillary-tool --help)"},
        UsageCase{{"frob"}, "quillary-tool: unknown command frob (see quillary-tool --help)"},
        UsageCase{{"check"}, "quillary-tool: check: needs BOOK"},
        UsageCase{{"check", "a", "b"}, "quillary-tool: check: needs BOOK"},
        UsageCase{{"check", "--by", "x", "a"}, "quillary-tool: check: unknown option --by"},
        UsageCase{{"export", "DATA.dat"}, "quillary-tool: export: needs BOOK and OUT"},
        UsageCase{{"import", "DATA.dat"}, "quillary-tool: import: needs BOOK and IN"},
        UsageCase{{"import", "DATA.dat", "-"}, "quillary-tool: import: IN must name a file"},
        UsageCase{{"summary", "DATA.dat"},
                  "quillary-tool: summary: --by division|department|position is needed"},
        UsageCase{{"summary", "DATA.dat", "--by", "phone"},
                  "quillary-tool: summary: --by takes division, department or position, not "
                  "phone"},
        UsageCase{{"export", "DATA.dat", "-", "--separator", "ab"},
                  "quillary-tool: export: --separator takes tab, comma or one character, not ab"},
        UsageCase{{"export", "DATA.dat", "-", "--delimiter", "\u20ac\u20ac"},
                  "quillary-tool: export: --delimiter takes none, quote or one character, not "
                  "\xE2\x82\xAC\xE2\x82\xAC"},
        UsageCase{{"export", "DATA.dat", "-", "--fields", "first-name,salary"},
                  "quillary-tool: export: unknown field salary in --fields"},
        UsageCase{{"export", "DATA.dat", "-", "--fields", ","},
                  "quillary-tool: export: --fields names no field"},
        UsageCase{{"export", "DATA.dat", "-", "--format", "doc"},
                  "quillary-tool: export: --format takes txt, csv or vcf, not doc"},
        UsageCase{{"export", "DATA.dat", "-", "--from", "1/2/93"},
                  "quillary-tool: export: --from takes a date as MM/DD/YY, not 1/2/93"},
        UsageCase{{"report", "DATA.dat", "-", "--rows", "--columns"},
                  "quillary-tool: report: --rows and --columns exclude each other"},
        UsageCase{{"report", "DATA.dat", "-", "--group-by", "phone"},
                  "quillary-tool: report: --group-by takes none, division, department or "
                  "position, not phone"},
        UsageCase{{"report", "DATA.dat", "-", "--order-by", "first-name"},
                  "quillary-tool: report: --order-by takes last-name, date, division, "
                  "department or position, not first-name"},
        UsageCase{{"import", "DATA.dat", "in.txt", "--duplicates", "maybe"},
                  "quillary-tool: import: --duplicates takes keep or skip, not maybe"},
        UsageCase{{"import", "DATA.dat", "in.txt", "--filter-division", "Sales"},
                  "quillary-tool: import: unknown option --filter-division"}));

TEST_F(ToolTest, AFilterValueOutsideTheListsFails) {
    // Unlike the usage errors above this gives status 1: whether Nowhere is a department can be
    // told only after the book and its lists are read.
    const Result r = run({"export", book(), "-", "--filter-department", "Nowhere"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, QByteArray("quillary-tool: export: Nowhere is not in the department list\n"));
}

TEST_F(ToolTest, HelpGoesToStandardOutput) {
    for (const char* command :
         {"check", "lists", "summary", "export", "import", "report", "duplicates"}) {
        const Result r = run({command, "--help"});
        EXPECT_EQ(r.status, 0) << command;
        EXPECT_TRUE(r.out.startsWith(QByteArray("Usage: quillary-tool ") + command)) << command;
        EXPECT_EQ(r.err, QByteArray());
    }
    EXPECT_TRUE(run({"--help"}).out.startsWith("Usage: quillary-tool COMMAND"));
    EXPECT_EQ(run({"--version"}).out, QByteArray("quillary-tool 1.0\n"));
}

TEST_F(ToolTest, ProgressTellsTheStagesOnlyWhereAskedFor) {
    writeFile(path("in.txt"), kImported);
    // Calls runTool directly, because run() makes its own ToolIo and gives no chance to set the
    // progress callback.
    ToolIo io;
    QStringList stages;
    io.progress = [&](const QString& stage) { stages << stage; };
    // The bare names matter here, since the stages repeat the paths as they were typed.
    ASSERT_EQ(runTool({"import", "DATA.dat", "in.txt"}, io), 0);
    EXPECT_EQ(stages, (QStringList{"reading DATA.dat", "importing in.txt", "saving DATA.dat"}));
    // The stages go to the callback alone and must not appear among the errors as well.
    EXPECT_EQ(io.err, QByteArray());
}

// --- deleted, restore ------------------------------------------------------------------------

TEST_F(ToolTest, DeletedListsNewestFirstAndRestoreBringsTheChosenBack) {
    {
        DeletedRecords deleted;
        deleted.open(book());
        PersonRecord old(Texts{"Old", "Gone"}), recent(Texts{"N\xE9w", "Gone", "95/01/01"});
        ASSERT_TRUE(deleted.keep({&old}, QDateTime(QDate(2026, 12, 30), QTime(9, 5, 1))));
        ASSERT_TRUE(deleted.keep({&recent}, QDateTime(QDate(2026, 12, 31), QTime(6, 30, 0))));
    }
    const Result listed = run({"deleted", book()});
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.out, QByteArray("1\t2026-12-31 06:30:00\tN\xC3\xA9w\tGone\n"
                                     "2\t2026-12-30 09:05:01\tOld\tGone\n"));
    EXPECT_EQ(listed.err, QByteArray());

    const Result restored = run({"restore", dirPath(), "1"});
    EXPECT_EQ(restored.status, 0);
    EXPECT_EQ(restored.err, QByteArray());
    EXPECT_EQ(run({"check", book()}).out, QByteArray("records: 4\nsort key: Last Name\n"));
    EXPECT_EQ(run({"deleted", book()}).out, QByteArray("1\t2026-12-30 09:05:01\tOld\tGone\n"));
    EXPECT_TRUE(QFile::exists(path("DATA.$$$")));  // saved as the program saves
}

TEST_F(ToolTest, RestoreRefusesNumbersItDoesNotListAndChangesNothing) {
    const QByteArray before = readFile(book());
    for (const auto& [arguments, message] :
         {std::pair{QStringList{"restore", book(), "1"},
                    "quillary-tool: restore: no deleted record 1 (quillary-tool deleted BOOK lists "
                    "them)\n"},
          std::pair{QStringList{"restore", book(), "x"},
                    "quillary-tool: restore: no deleted record x (quillary-tool deleted BOOK lists "
                    "them)\n"},
          std::pair{QStringList{"restore", book()},
                    "quillary-tool: restore: needs BOOK and NUMBER\n"}}) {
        const Result r = run(arguments);
        EXPECT_EQ(r.status, 2) << message;
        EXPECT_EQ(r.err, QByteArray(message));
    }
    EXPECT_EQ(readFile(book()), before);
}

TEST_F(ToolTest, DeletedFailsOnADamagedFileAndKeepsNothingAside) {
    writeFile(path("DATA.del"), "junk");
    const Result r = run({"deleted", book()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, QByteArray("quillary-tool: deleted: ") + book().toUtf8() +
                         ": The deleted records file DATA.del could not be read.\n");
    EXPECT_EQ(QDir(dirPath()).entryList(QDir::Files), (QStringList{"DATA.dat", "DATA.del"}));
    // The book itself still reads.
    EXPECT_EQ(run({"check", book()}).status, 0);
}

}  // namespace
}  // namespace quillary
