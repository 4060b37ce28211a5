// vCard and CSV against independent programs: Python's vobject and csv modules, abook's
// converter, miller and sqlite3 read what the program writes and write what it reads.
#include <QProcess>
#include <QStandardPaths>

#include "core/person_record.h"
#include "exchange/csv_format.h"
#include "exchange/exchange.h"
#include "exchange/vcard_format.h"
#include "exchange_records.h"
#include "support/test_support.h"

namespace quillary {
namespace {

using testing::readFile;
using testing::Texts;
using testing::writeFile;

// Debian's Python, whose packages (vobject) the tests rely on.
const QString kPython = QStringLiteral("/usr/bin/python3");

struct PeerRun {
    int exitCode = -1;
    QByteArray out;
};

PeerRun run(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    PeerRun r;
    if (!p.waitForStarted(10000)) {
        ADD_FAILURE() << program.toStdString() << " did not start";
        return r;
    }
    p.closeWriteChannel();
    p.waitForFinished(60000);
    r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput();
    if (r.exitCode != 0)
        ADD_FAILURE() << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    return r;
}

PeerRun python(const char* script, const QStringList& arguments) {
    return run(kPython, QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + arguments);
}

// A record as an import with every field keeps it.
RecordFields fields(Texts given) {
    RecordFields out = testing::fields(std::move(given));
    completeRecordFields(out, {});
    return out;
}

// Two records with what interchange files find hard: accents, the euro sign, commas,
// semicolons, quotes, backslashes and line breaks, and a description long enough to fold.
const std::vector<Texts> kRecords{
    {"Ann", "Lee", "93/01/02", "Sales", "North", "Clerk", "555-1234", "", "ann@x.org", "One line"},
    {"Ren\xe9", "O\"Neil, Jr", "01/12/31", "R;D", "Lab\\2", "Chef", "12", "13", "r@x.fr",
     "Caf\xe9 \x80 5\r\nsecond, line; " + std::string(80, 'z')},
};

QByteArray written(QByteArray (*writer)(const std::vector<const PersonRecord*>&,
                                        const ExchangeSettings&),
                   const std::vector<Texts>& records = kRecords) {
    return testing::writtenBy(writer, records);
}

class ExchangePeersTest : public testing::TempDirTest {};

TEST_F(ExchangePeersTest, VobjectReadsTheCards) {
    writeFile(path("out.vcf"), written(&writeVCards));
    const PeerRun r = python(R"(
import json, sys, vobject
cards = []
for c in vobject.readComponents(open(sys.argv[1], encoding='utf-8', newline='').read()):
    cards.append({
        'version': c.version.value, 'fn': c.fn.value,
        'family': c.n.value.family, 'given': c.n.value.given, 'org': c.org.value,
        'title': c.title.value,
        'tel': [[t.value, t.params['TYPE']] for t in c.tel_list],
        'email': c.email.value, 'note': c.note.value,
        'date': c.contents['x-quillary-date'][0].value,
        'anniversary': c.anniversary.value, 'categories': c.categories.value,
        'uid': c.uid.value.startswith('urn:uuid:')})
print(json.dumps(cards, ensure_ascii=False, sort_keys=True))
)",
                             {path("out.vcf")});
    EXPECT_EQ(
        QString::fromUtf8(r.out).trimmed().toStdString(),
        R"([{"anniversary": "19930102", "categories": ["Sales", "North", "Clerk"], )"
        R"("date": "93/01/02", "email": "ann@x.org", "family": "Lee", "fn": "Ann Lee", )"
        R"("given": "Ann", "note": "One line", "org": ["Sales", "North"], )"
        R"("tel": [["555-1234", ["work", "voice"]]], "title": "Clerk", "uid": true, )"
        R"("version": "4.0"}, {"anniversary": "20011231", "categories": ["R;D", "Lab\\2", "Chef"], )"
        R"("date": "01/12/31", "email": "r@x.fr", "family": "O\"Neil, Jr", "fn": "René O\"Neil, Jr", )"
        R"("given": "René", "note": "Café € 5\nsecond, line; )" +
            std::string(80, 'z') +
            R"(", "org": ["R;D", "Lab\\2"], "tel": [["12", ["work", "voice"]], )"
            R"(["13", ["work", "fax"]]], "title": "Chef", "uid": true, "version": "4.0"}])");
}

TEST_F(ExchangePeersTest, AbookReadsTheCards) {
    // abook does not join folded lines, so its cards are kept short.
    std::vector<Texts> records = kRecords;
    records[1][9] = "Caf\xe9 \x80 5\r\nsecond, line;";
    writeFile(path("out.vcf"), written(&writeVCards, records));
    run(QStringLiteral("abook"), {"--convert", "--informat", "vcard", "--infile", path("out.vcf"),
                                  "--outformat", "csv", "--outfile", path("abook.csv")});
    // abook's CSV: name, e-mail, home phone, notes, nickname. It leaves a note's escapes as
    // they are.
    EXPECT_EQ(readFile(path("abook.csv")),
              QByteArray("\"Ann Lee\",\"ann@x.org\",\"\",\"One line\",\"\"\n"
                         "\"Ren\xc3\xa9 O\"Neil\\, Jr\",\"r@x.fr\",\"\",\"Caf\xc3\xa9 \xe2\x82\xac "
                         "5\\nsecond\\, line\\;\",\"\"\n"));
}

TEST_F(ExchangePeersTest, CardsWrittenByVobjectAreImported) {
    python(R"(
import sys, vobject
c = vobject.vCard()
c.add('n').value = vobject.vcard.Name(family='M\u00fcller, Sr', given='J\u00fcrgen')
c.add('fn').value = 'J\u00fcrgen M\u00fcller, Sr'
c.add('org').value = ['Acme', 'Sales', 'North']
c.add('title').value = 'Head; of sales'
t = c.add('tel'); t.value = '+49 30 1234'; t.type_param = 'WORK'
f = c.add('tel'); f.value = '+49 30 1235'; f.type_param = 'FAX'
c.add('email').value = 'j@acme.de'
c.add('note').value = 'First line\nzweite Zeile \u20ac ' + 'w' * 90
c.add('x-quillary-date').value = '95/06/07'
d = vobject.vCard()
d.add('fn').value = 'Nobody'
d.add('n').value = vobject.vcard.Name(family='Nobody')
e = vobject.vCard()
e.add('fn').value = ''
e.add('n').value = vobject.vcard.Name(family='Lost')
open(sys.argv[1], 'w', encoding='utf-8', newline='').write(c.serialize() + d.serialize() + e.serialize())
)",
           {path("in.vcf")});
    const VCardContent content = parseVCards(readFile(path("in.vcf")), {});
    EXPECT_EQ(content.records,
              (std::vector<RecordFields>{
                  fields({"J\xfcrgen", "M\xfcller, Sr", "95/06/07", "Sales", "North",
                          "Head; of sales", "+49 30 1234", "+49 30 1235", "j@acme.de",
                          "First line\r\nzweite Zeile \x80 " + std::string(90, 'w')}),
                  fields({"Nobody"})}));
    EXPECT_EQ(content.skipped.withoutFirstName, 1);
}

TEST_F(ExchangePeersTest, CardsWrittenByAbookAreImported) {
    writeFile(path("in.abook"),
              "[format]\nprogram=abook\nversion=0.6.1\n\n[0]\nname=Cy Moe\n"
              "email=cy@x.org,cy2@x.org\nworkphone=777\nfax=778\nnotes=Hello, world\n\n"
              "[1]\nname=Ren\xc3\xa9\nemail=r@x.fr\n\n");
    // abook gives a one-word name as both the given and the family name.
    run(QStringLiteral("abook"), {"--convert", "--informat", "abook", "--infile", path("in.abook"),
                                  "--outformat", "vcard", "--outfile", path("in.vcf")});
    EXPECT_EQ(parseVCards(readFile(path("in.vcf")), {}).records,
              (std::vector<RecordFields>{
                  fields({"Cy", "Moe", "", "", "", "", "777", "778", "cy@x.org", "Hello, world"}),
                  fields({"Ren\xe9", "Ren\xe9", "", "", "", "", "", "", "r@x.fr"})}));
}

TEST_F(ExchangePeersTest, PythonCsvAndMillerReadTheCsv) {
    writeFile(path("out.csv"), written(&writeCsv));
    const PeerRun py = python(R"(
import csv, json, sys
print(json.dumps(list(csv.reader(open(sys.argv[1], encoding='utf-8', newline=''))), ensure_ascii=False))
)",
                              {path("out.csv")});
    const std::string z(80, 'z');
    EXPECT_EQ(
        QString::fromUtf8(py.out).trimmed().toStdString(),
        R"([["First Name", "Last Name", "Date", "Division", "Department", "Position", "Phone", "Fax", )"
        R"("E-Mail", "Description"], ["Ann", "Lee", "1993-01-02", "Sales", "North", "Clerk", )"
        R"("555-1234", "", "ann@x.org", "One line"], ["René", "O\"Neil, Jr", "2001-12-31", "R;D", )"
        R"("Lab\\2", "Chef", "12", "13", "r@x.fr", "Café € 5\r\nsecond, line; )" +
            z + R"("]])");

    const PeerRun mlr = run(QStringLiteral("mlr"), {"--icsv", "--ojsonl", "cut", "-o", "-f",
                                                    "Last Name,Description", path("out.csv")});
    EXPECT_EQ(QString::fromUtf8(mlr.out).toStdString(),
              "{\"Last Name\": \"Lee\", \"Description\": \"One line\"}\n"
              "{\"Last Name\": \"O\\\"Neil, Jr\", \"Description\": \"Café € 5\\nsecond, line; " +
                  z + "\"}\n");
}

TEST_F(ExchangePeersTest, CsvWrittenByPythonAndSqliteIsImported) {
    python(R"(
import csv, sys
with open(sys.argv[1], 'w', encoding='utf-8-sig', newline='') as f:
    w = csv.writer(f)
    w.writerow(['Given Name', 'Surname', 'Job Title', 'Company', 'E-mail Address', 'Notes', 'Mobile'])
    w.writerow(['J\u00fcrgen', 'M\u00fcller', 'Head, "Sales"', 'Acme', 'j@acme.de', 'a\nb \u20ac', '999'])
    w.writerow(['', 'Nobody', '', '', '', '', ''])
)",
           {path("py.csv")});
    const CsvContent fromPython = parseCsv(readFile(path("py.csv")), {});
    EXPECT_EQ(
        fromPython.records,
        std::vector<RecordFields>{fields({"J\xfcrgen", "M\xfcller", "", "Acme", "",
                                          "Head, \"Sales\"", "", "", "j@acme.de", "a\r\nb \x80"})});
    EXPECT_EQ(fromPython.skipped.withoutFirstName, 1);

    const PeerRun sqlite = run(QStringLiteral("sqlite3"),
                               {":memory:", "-cmd", ".headers on", "-cmd", ".mode csv",
                                "select 'Ann' as [First Name], 'Lee' as [Last Name], "
                                "'x,'||char(13)||char(10)||'y\"z' as Notes, 'Clerk' as Title;"});
    EXPECT_EQ(parseCsv(sqlite.out, {}).records,
              std::vector<RecordFields>{
                  fields({"Ann", "Lee", "", "", "", "Clerk", "", "", "", "x,\r\ny\"z"})});
}

TEST_F(ExchangePeersTest, SqliteImportsTheCsv) {
    writeFile(path("out.csv"), written(&writeCsv));
    const PeerRun r = run(QStringLiteral("sqlite3"),
                          {":memory:", "-cmd", ".import --csv " + path("out.csv") + " staff",
                           "select [First Name], [Division], length([Description]) from staff;"});
    EXPECT_EQ(r.out, QByteArray("Ann|Sales|8\nRen\xc3\xa9|R;D|104\n"));
}

}  // namespace
}  // namespace quillary
