#include "tool.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPdfWriter>
#include <algorithm>
#include <optional>
#include <set>

#include "core/ansi_text.h"
#include "core/book.h"
#include "core/data_file.h"
#include "core/options.h"
#include "core/read_file.h"
#include "core/records_in_scope.h"
#include "core/save_file.h"
#include "dates/date_text.h"
#include "directory/directory_settings.h"
#include "directory/secret_store.h"
#include "directory/sync_engine.h"
#include "directory/sync_peers.h"
#include "directory/sync_state.h"
#include "document/book_document.h"
#include "document/duplicate_decisions.h"
#include "document/duplicates.h"
#include "exchange/exchange.h"
#include "lists/category_lists.h"
#include "lists/filter.h"
#include "reports/report_columns.h"
#include "reports/report_content.h"
#include "reports/report_options.h"
#include "reports/report_painting.h"
#include "reports/report_template.h"
#include "reports/summary_list.h"
#include "tool_arguments.h"

namespace quillary {
namespace {

using namespace tool_exit;

// Run::say puts this name in front of its messages; the help texts and the early errors in runTool
// spell it out themselves.
constexpr char kProgram[] = "quillary-tool";

// Texts of the book are code-page bytes; the terminal and the arguments speak UTF-8.
QByteArray shown(std::string_view bytes) { return fromAnsi(bytes).toUtf8(); }

// A notice as one line: its line breaks become spaces.
QString noticeLine(const Notice& notice) {
    // Works on a copy, so the notice keeps its breaks. Each character is replaced by itself: a
    // carriage return followed by a line feed becomes two spaces.
    QString text = notice.text;
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// Run refers to a Command and Command holds a function taking a Run, so one of the two has to be
// announced first.
struct Command;

// One run of a command: its parsed arguments and what it says.
class Run {
public:
    // The command and the ToolIo are kept by reference and must outlive the run; the parsed
    // arguments are moved in.
    Run(const Command& command, ParsedArguments arguments, ToolIo& io)
        : command(command), args(std::move(arguments)), io(io) {}

    int usage(const QString& message) {
        say(message);
        return kUsage;
    }
    int fail(const QString& message) {
        say(message);
        return kFailure;
    }
    // A word about work that goes on.
    void tell(const QString& message) { say(message); }
    void progress(const QString& stage) {
        if (io.progress) io.progress(stage);
    }
    // A message on the error output that does not end the run.
    void say(const QString& message);

    // Refers to an entry of the static table in commands(), which lives until the program ends.
    const Command& command;
    // runTool has checked the parse error and the number of operands before a command's function
    // sees these, so the functions index operands directly.
    ParsedArguments args;
    ToolIo& io;
};

// The operands of a command that takes BOOK and one or more numbers.
constexpr size_t kBookAndNumbers = 0;

// One row of the table in commands(): what runTool needs to recognise, check and start a command.
struct Command {
    const char* name;
    const char* help;  // the usage lines and the options, as --help prints them
    // In the rows below, the second member is true for an option followed by a value and the third
    // for one that may be repeated.
    std::vector<OptionRule> options;
    // The exact number wanted; runTool refuses fewer and more alike.
    size_t operands;
    // Returns the exit status of the whole tool.
    int (*run)(Run&);
};

// Appends to io.err, which the caller writes at the end. The three texts go into a single arg()
// call, which fills the places in one pass: a "%1" inside a user's file name or value stays as it
// was typed.
void Run::say(const QString& message) {
    io.err += QStringLiteral("%1: %2: %3\n")
                  .arg(QLatin1String(kProgram), QLatin1String(command.name), message)
                  .toUtf8();
}

// BOOK names the data file, or a folder whose data file is meant.
QString bookPath(const QString& operand) {
    // A path that does not exist is no folder, so it is taken as the data file's own name. The
    // result is absolute, which lets folderOf find the real folder even for a bare file name.
    const QFileInfo info(operand);
    if (info.isDir()) return QDir(info.absoluteFilePath()).absoluteFilePath(Book::kDefaultFileName);
    return info.absoluteFilePath();
}

// The book's list files, options, report templates and lock are all looked for in this folder.
QString folderOf(const QString& path) { return QFileInfo(path).absolutePath(); }

// Reads the book as the program opens it, writing nothing. A missing file is a new, empty book
// where `missingIsNew` (the program would create it); every other refusal is a failure.
bool readBook(Run& run, BookDocument& document, const QString& operand, bool missingIsNew) {
    const QString path = bookPath(operand);
    run.progress(QStringLiteral("reading %1").arg(operand));
    const std::vector<Notice> notices = document.inspect(path);
    if (notices.empty()) return true;
    if (missingIsNew && document.book().state() == BookState::Idle && !QFileInfo::exists(path) &&
        !QFileInfo(path).isSymLink()) {
        document.startEmpty(path);
        return true;
    }
    run.fail(QStringLiteral("%1: %2").arg(operand, noticeLine(notices.front())));
    return false;
}

// The book may be open in the program, which holds this lock on its folder while it runs;
// without it a running program could overwrite the change, or the change its work.
bool lockFolder(Run& run, BookDocument& document, const QString& path, const QString& done) {
    const FolderLock::Outcome locked = document.lock(folderOf(path));
    const QString shownFolder = QDir::toNativeSeparators(folderOf(path));
    if (locked == FolderLock::Outcome::HeldByAnotherCopy) {
        run.fail(QStringLiteral("%1: %2").arg(shownFolder, noticeLine(alreadyRunningNotice())));
        return false;
    }
    if (locked != FolderLock::Outcome::Locked) {
        run.fail(QStringLiteral("%1: the folder cannot be locked against the program, so nothing "
                                "is %2")
                     .arg(shownFolder, done));
        return false;
    }
    return true;
}

// The lists as the program holds them for the book: the folder's files, "Unknown", and every
// value of the book's records.
const CategoryLists& listsFor(BookDocument& document) {
    document.loadLists(folderOf(document.filePath()));
    return document.lists();
}

// --- check -----------------------------------------------------------------------------------

int runCheck(Run& run) {
    BookDocument document;
    if (!readBook(run, document, run.args.operands[0], false)) return kFailure;
    const Book& book = document.book();
    const SortKeyRange keys = book.sortKeys();
    QByteArray fields;
    for (int f = keys.firstKeyField; f <= std::max(keys.firstKeyField, keys.lastKeyField); ++f) {
        if (!fields.isEmpty()) fields += ", ";
        fields += f < kFieldCount ? QByteArray(reportFieldName(static_cast<FieldId>(f)).data())
                                  : QByteArray::number(f + 1);
    }
    run.io.out += "records: " + QByteArray::number(book.totalCount()) + "\n";
    run.io.out += "sort key: " + fields + "\n";
    return kSuccess;
}

// --- lists -----------------------------------------------------------------------------------

int runLists(Run& run) {
    BookDocument document;
    if (!readBook(run, document, run.args.operands[0], true)) return kFailure;
    const CategoryLists& lists = listsFor(document);
    for (int n = 1; n <= CategoryLists::kListCount; ++n) {
        const CategoryList& list = lists.list(n);
        for (const std::string& item : list.items()) {
            run.io.out += shown(list.name()) + '\t' + shown(item) + '\n';
        }
    }
    return kSuccess;
}

// --- summary ---------------------------------------------------------------------------------

// A field of a comma-separated line, quoted when it must be.
QByteArray csvField(const QByteArray& text) {
    // Text with a comma, a quote or a line break would be split or misread by a CSV reader, so it
    // is wrapped in quotes and its own quotes are doubled: Smith, "Jo" becomes "Smith, ""Jo""".
    if (!text.contains(',') && !text.contains('"') && !text.contains('\n') &&
        !text.contains('\r')) {
        return text;
    }
    QByteArray quoted = text;
    quoted.replace("\"", "\"\"");
    return '"' + quoted + '"';
}

int runSummary(Run& run) {
    const std::optional<QString> by = run.args.value(QStringLiteral("by"));
    if (!by) return run.usage(QStringLiteral("--by division|department|position is needed"));
    SummaryKind kind;
    QByteArray heading;
    if (*by == QLatin1String("division")) {
        kind = SummaryKind::Division;
        heading = "Division";
    } else if (*by == QLatin1String("department")) {
        kind = SummaryKind::Department;
        heading = "Department";
    } else if (*by == QLatin1String("position")) {
        kind = SummaryKind::Position;
        heading = "Position";
    } else {
        return run.usage(
            QStringLiteral("--by takes division, department or position, not %1").arg(*by));
    }
    BookDocument document;
    if (!readBook(run, document, run.args.operands[0], false)) return kFailure;
    const Book& book = document.book();
    SummaryList summary;
    summary.compute(book, kind);
    const bool csv = run.args.has(QStringLiteral("csv"));
    QByteArray& out = run.io.out;
    if (csv) out += heading + ",Count,Percent\n";
    for (const SummaryItem& item : summary.items()) {
        const QByteArray name = shown(item.name);
        out += (csv ? csvField(name) : name) + (csv ? ',' : '\t') +
               QByteArray::fromStdString(item.countText) + (csv ? ',' : '\t') +
               QByteArray::fromStdString(item.percentText) + '\n';
    }
    const QByteArray total = QByteArray::fromStdString(summary.totalText());
    out += csv ? "Totals," + total + ",100.0\n" : "Totals:\t" + total + "\t100.0%\n";
    return kSuccess;
}

// --- export and import -----------------------------------------------------------------------

std::optional<char> characterChoice(const QString& value, const QString& word1, char choice1,
                                    const QString& word2, char choice2) {
    // The words are tried first, then the value must be exactly one byte in the book's code page.
    // For the separator, "tab" gives a tab and ";" gives itself, while ";;", an empty value or a
    // character the code page lacks gives nothing.
    if (value == word1) return choice1;
    if (value == word2) return choice2;
    bool ok = false;
    const std::string bytes = toAnsi(value, &ok);
    if (!ok || bytes.size() != 1) return std::nullopt;
    return bytes.front();
}

std::optional<FieldId> fieldNamed(QString name) {
    // Case, outer spaces and the choice between space and hyphen do not matter: " Last Name" is
    // compared as "last-name".
    name = name.trimmed().toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
    // An extra spelling beside the hyphenated "e-mail" that the help lists.
    if (name == QLatin1String("email")) return FieldId::EMail;
    for (int f = 0; f < kFieldCount; ++f) {
        const FieldId field = static_cast<FieldId>(f);
        // The known names go through the same lower case and hyphens as the input, so the two
        // sides compare equal.
        QString known = QString::fromLatin1(reportFieldName(field).data()).toLower();
        known.replace(QLatin1Char(' '), QLatin1Char('-'));
        if (name == known) return field;
    }
    return std::nullopt;
}

// Shared by export and import. "help" is in here because withOptions adds just the command's own
// options to these.
const std::vector<OptionRule> kExchangeOptions{{QStringLiteral("help")},
                                               {QStringLiteral("format"), true},
                                               {QStringLiteral("separator"), true},
                                               {QStringLiteral("delimiter"), true},
                                               {QStringLiteral("fields"), true}};

// The settings of the Export/Import Options dialog from the options; the usage error otherwise.
std::optional<ExchangeSettings> exchangeSettings(Run& run) {
    // Starts from the defaults, and an option that is absent leaves its setting alone. An empty
    // result means that the usage error has already been told.
    ExchangeSettings settings;
    if (const auto value = run.args.value(QStringLiteral("separator"))) {
        const auto c =
            characterChoice(*value, QStringLiteral("tab"), '\t', QStringLiteral("comma"), ',');
        if (!c) {
            run.usage(QStringLiteral("--separator takes tab, comma or one character, not %1")
                          .arg(*value));
            return std::nullopt;
        }
        settings.separator = *c;
    }
    if (const auto value = run.args.value(QStringLiteral("delimiter"))) {
        // "none" is the character zero, a valid choice. The test below asks whether the optional
        // holds a value, not whether the character is nonzero.
        const auto c =
            characterChoice(*value, QStringLiteral("none"), 0, QStringLiteral("quote"), '"');
        if (!c) {
            run.usage(QStringLiteral("--delimiter takes none, quote or one character, not %1")
                          .arg(*value));
            return std::nullopt;
        }
        settings.delimiter = *c;
    }
    if (const auto value = run.args.value(QStringLiteral("fields"))) {
        // Naming fields replaces the default selection, so the flags are cleared first. They are
        // kept by field: the order in the option is lost and a repeated name changes nothing.
        settings.included.fill(false);
        for (const QString& name : value->split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const std::optional<FieldId> field = fieldNamed(name);
            if (!field) {
                run.usage(QStringLiteral("unknown field %1 in --fields").arg(name));
                return std::nullopt;
            }
            settings.included[static_cast<size_t>(toIndex(*field))] = true;
        }
        // Empty parts are skipped above, so a value such as "," gets here with no flag set.
        if (std::none_of(settings.included.begin(), settings.included.end(),
                         [](bool b) { return b; })) {
            run.usage(QStringLiteral("--fields names no field"));
            return std::nullopt;
        }
    }
    return settings;
}

// The format --format names, or the one the file's name asks for, as the program picks it.
const ExchangeFormat* exchangeFormat(Run& run, const QString& file) {
    // A null result means that the usage error has been told. The caller does not own the format
    // it gets.
    const std::optional<QString> name = run.args.value(QStringLiteral("format"));
    // Standard output has no extension to go by, so it is given a .txt name, which picks delimited
    // text.
    if (!name) return &formatForPath(file == QLatin1String("-") ? QStringLiteral("-.txt") : file);
    if (*name == QLatin1String("txt")) return &delimitedTextFormat();
    if (*name == QLatin1String("csv")) return &csvFormat();
    if (*name == QLatin1String("vcf")) return &vCardFormat();
    run.usage(QStringLiteral("--format takes txt, csv or vcf, not %1").arg(*name));
    return nullptr;
}

bool sameFile(const QString& a, const QString& b) {
    // The canonical path resolves links and is empty for a file that does not exist. An output
    // file yet to be created therefore matches nothing, and two missing files do not count as the
    // same.
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

// Sets the Filters dialog's choices from the options on the lists and the filter settings;
// the exit status of a wrong choice, kSuccess otherwise.
int chooseFilters(Run& run, const Book& book, CategoryLists& lists, FilterSettings& filter,
                  bool& chosen) {
    // In the order of the list numbers: list 1 is at index 0.
    static const char* const kNames[] = {"division", "department", "position"};
    for (int n = 1; n <= CategoryLists::kListCount; ++n) {
        const QString option = QStringLiteral("filter-%1").arg(QLatin1String(kNames[n - 1]));
        if (!run.args.has(option)) continue;
        chosen = true;
        // Repeated options for one list add up in this set. It replaces the list's selection once
        // its last name has been accepted.
        ItemSet selected;
        for (const QString& name : run.args.values(option)) {
            bool ok = false;
            const std::string bytes = toAnsi(name, &ok);
            // The list also holds the values of the records, so a name missing from it can match
            // no record; saying so is better than an empty export.
            if (!ok || !lists.list(n).contains(bytes)) {
                return run.fail(QStringLiteral("%1 is not in the %2 list")
                                    .arg(name, QLatin1String(kNames[n - 1])));
            }
            selected.insert(bytes);
        }
        lists.list(n).selectedItems() = std::move(selected);
    }
    const auto from = run.args.value(QStringLiteral("from"));
    const auto to = run.args.value(QStringLiteral("to"));
    if (from || to) {
        chosen = true;
        // Dates are typed in the format of the book's own options, so these are read as soon as
        // either end is given.
        const Options options = loadOptionsFile(folderOf(book.filePath()));
        const int format = options.dateFormat();
        static const char* const kPictures[] = {"YY/MM/DD", "MM/DD/YY", "DD/MM/YY"};
        // One end is enough to switch the period on; the other then keeps its starting value from
        // FilterSettings.
        filter.allDates = false;
        // Both ends take the same steps; the pointer says which date of the filter receives the
        // result.
        for (const auto& [option, value, end] :
             {std::tuple{"from", from, &filter.fromDate}, std::tuple{"to", to, &filter.toDate}}) {
            if (!value) continue;
            const std::string text = value->toStdString();
            if (text.empty() || !isDatePictureComplete(text)) {
                // The clamp keeps the index inside the three pictures whatever number the options
                // hold: 1 shows MM/DD/YY, and 7 would show DD/MM/YY.
                return run.usage(QStringLiteral("--%1 takes a date as %2, not %3")
                                     .arg(QLatin1String(option),
                                          QLatin1String(kPictures[std::clamp(format, 0, 2)]),
                                          *value));
            }
            *end = toStoredDate(text, format);
        }
    }
    return kSuccess;
}

int runExport(Run& run) {
    const QString out = run.args.operands[1];
    const auto settings = exchangeSettings(run);
    if (!settings) return kUsage;
    const ExchangeFormat* format = exchangeFormat(run, out);
    if (!format) return kUsage;
    BookDocument document;
    if (!readBook(run, document, run.args.operands[0], false)) return kFailure;
    const Book& book = document.book();
    if (out != QLatin1String("-") &&
        (sameFile(out, book.filePath()) || sameFile(out, backupPathFor(book.filePath())))) {
        return run.fail(QStringLiteral("%1 is the book itself").arg(out));
    }
    // The lists matter only to a filter.
    static const char* const kFilterOptions[] = {"filter-division", "filter-department",
                                                 "filter-position", "from", "to"};
    if (std::any_of(std::begin(kFilterOptions), std::end(kFilterOptions),
                    [&](const char* name) { return run.args.has(QLatin1String(name)); })) {
        CategoryLists chosen = listsFor(document);
        FilterSettings settings = document.filter();
        bool filtered = false;
        if (const int status = chooseFilters(run, book, chosen, settings, filtered)) return status;
        document.chooseFilter(chosen, settings);
        if (filtered) document.applyFilter();
    }
    const std::vector<const PersonRecord*> records = recordsInScope(book).visible;
    run.progress(QStringLiteral("writing %1").arg(out));
    if (out == QLatin1String("-")) {
        run.io.out += format->write(records, *settings);
        return kSuccess;
    }
    // Noted in the book's folder, the program's home, whose next start clears up after a kill.
    const Notice done = exportRecords(out, records, *settings, *format, folderOf(book.filePath()));
    if (done != exportCompletedNotice()) {
        return run.fail(QStringLiteral("%1: %2").arg(out, noticeLine(done)));
    }
    return kSuccess;
}

// What an import found of the book's own records in the file, and did with them.
void tellKnownRecords(Run& run, const QString& in, const ImportOutcome& outcome,
                      const ImportChoices& choices) {
    if (outcome.duplicates > 0) {
        run.tell(QStringLiteral("%1: %2 of the %3 records to import are already in the book: %4")
                     .arg(in)
                     .arg(outcome.duplicates)
                     .arg(outcome.offered)
                     .arg(choices.skipDuplicates
                              ? QStringLiteral("skipped")
                              : QStringLiteral("imported (--duplicates skip leaves them out)")));
    }
    if (const int n = outcome.matched; n > 0) {
        const QString cards = n == 1 ? QStringLiteral("1 card is a record of the book")
                                     : QStringLiteral("%1 cards are records of the book").arg(n);
        run.tell(choices.updateMatching
                     ? QStringLiteral("%1: %2: not added again, %3 updated")
                           .arg(in, cards)
                           .arg(outcome.updated)
                     : QStringLiteral("%1: %2: not added again, and not updated without "
                                      "--update-matching")
                           .arg(in, cards));
    }
}

int runImport(Run& run) {
    const QString in = run.args.operands[1];
    if (in == QLatin1String("-")) return run.usage(QStringLiteral("IN must name a file"));
    ImportChoices choices;
    if (const auto value = run.args.value(QStringLiteral("duplicates"))) {
        if (*value != QLatin1String("keep") && *value != QLatin1String("skip")) {
            return run.usage(QStringLiteral("--duplicates takes keep or skip, not %1").arg(*value));
        }
        choices.skipDuplicates = *value == QLatin1String("skip");
    }
    choices.updateMatching = run.args.has(QStringLiteral("update-matching"));
    auto settings = exchangeSettings(run);
    if (!settings) return kUsage;
    const ExchangeFormat* format = exchangeFormat(run, in);
    if (!format) return kUsage;
    const QString path = bookPath(run.args.operands[0]);
    settings->dateFormat = loadOptionsFile(folderOf(path)).dateFormat();
    BookDocument document;
    if (!lockFolder(run, document, path, QStringLiteral("imported"))) return kFailure;
    if (!readBook(run, document, run.args.operands[0], true)) return kFailure;
    run.progress(QStringLiteral("importing %1").arg(in));
    const ImportOutcome outcome = importRecords(document, in, *settings, *format, {}, choices);
    if (!outcome.opened) {
        return run.fail(QStringLiteral("%1: %2").arg(in, noticeLine(outcome.notices.front())));
    }
    tellKnownRecords(run, in, outcome, choices);
    if (const int n = outcome.skipped.transliterated; n > 0) {
        const QString records =
            n == 1 ? QStringLiteral("1 record") : QStringLiteral("%1 records").arg(n);
        run.tell(QStringLiteral("%1: %2 changed: characters the book cannot hold were replaced by "
                                "similar ones or \"?\"")
                     .arg(in, records));
    }
    if (const int n = outcome.skipped.unreadDates; n > 0) {
        // What changed in the records is told however the import ends.
        run.tell(n == 1 ? QStringLiteral("%1: 1 date could not be read: it is kept in the "
                                         "description")
                              .arg(in)
                        : QStringLiteral("%1: %2 dates could not be read: they are kept in the "
                                         "descriptions")
                              .arg(in)
                              .arg(n));
    }
    run.progress(QStringLiteral("saving %1").arg(run.args.operands[0]));
    if (const auto notice = document.save()) {
        const QString line =
            QStringLiteral("%1: %2").arg(run.args.operands[0], noticeLine(*notice));
        if (document.book().state() != BookState::Idle) return run.fail(line);
        run.say(line);  // saved, without its backup
    }
    if (outcome.full) {
        run.fail(QStringLiteral("%1: %2 %3 added, %4 did not fit.")
                     .arg(run.args.operands[0], noticeLine(bookFullNotice()),
                          outcome.added == 1 ? QStringLiteral("1 record")
                                             : QStringLiteral("%1 records").arg(outcome.added))
                     .arg(outcome.leftOut));
        return kPartlyDone;
    }
    if (run.args.has(QStringLiteral("verbose"))) {
        QString text = outcome.notices.back().text;
        run.io.out += text.replace(QLatin1Char('\r'), QLatin1Char('\n')).toUtf8() + '\n';
    }
    return kSuccess;
}

// --- sync ------------------------------------------------------------------------------------

int runSync(Run& run) {
    const QString operand = run.args.operands[0];
    const QString path = bookPath(operand);
    std::optional<ConflictPolicy> policy;
    if (const auto name = run.args.value(QStringLiteral("conflicts"))) {
        policy = conflictPolicyNamed(*name);
        if (!policy) {
            return run.usage(
                QStringLiteral("--conflicts takes keep-both, local or remote, not %1").arg(*name));
        }
    }
    if (const auto url = run.args.value(QStringLiteral("url"))) {
        DirectorySettings given;
        given.url = *url;
        if (!given.isLdap() && !given.isCardDav()) {
            return run.usage(
                QStringLiteral("--url takes ldap://, ldaps://, http:// or https://, not %1")
                    .arg(given.urlForMessages()));
        }
    }
    BookDocument document;
    if (!lockFolder(run, document, path, QStringLiteral("synced"))) return kFailure;

    // The book's settings, with the options given in their place, kept for the next time.
    const DirectorySettingsRead saved = readDirectorySettings(path);
    if (saved.notice) run.say(noticeLine(*saved.notice));
    DirectorySettings settings = saved.settings;
    const std::pair<const char*, QString*> texts[] = {
        {"url", &settings.url},       {"base", &settings.baseDn},    {"bind-dn", &settings.bindDn},
        {"filter", &settings.filter}, {"ca-file", &settings.caFile}, {"user", &settings.user}};
    for (const auto& [name, value] : texts) {
        if (const auto given = run.args.value(QLatin1String(name))) *value = *given;
    }
    if (run.args.has(QStringLiteral("starttls"))) settings.startTls = true;
    if (policy) settings.conflicts = *policy;
    if (settings.url.isEmpty()) {
        return run.usage(
            QStringLiteral("no server: --url names one (the book has no directory "
                           "settings yet)"));
    }
    if (const QString invalid = settings.invalidity(); !invalid.isEmpty()) {
        return run.usage(invalid);
    }
    if (!(settings == saved.settings) && !writeDirectorySettings(path, settings)) {
        run.say(QStringLiteral("%1: the settings could not be saved; they serve this sync only")
                    .arg(QFileInfo(directorySettingsPathFor(path)).fileName()));
    }

    // The password: never an argument, never a file.
    QString password;
    const QString user = settings.isLdap() ? settings.bindDn : settings.user;
    if (run.args.has(QStringLiteral("password-stdin"))) {
        const std::optional<QByteArray> line =
            run.io.firstInputLine ? run.io.firstInputLine() : std::nullopt;
        if (!line || line->isEmpty()) {
            return run.usage(QStringLiteral("--password-stdin: standard input holds no password"));
        }
        password = QString::fromUtf8(*line);
    } else if (!user.isEmpty()) {
        const SecretRead secret = SecretStore().read({settings.url, user});
        if (secret.failure) {
            return run.fail(*secret.failure + QStringLiteral(" Give it with --password-stdin."));
        }
        if (!secret.password) {
            return run.fail(QStringLiteral("no password is kept for %1 on %2; give it with "
                                           "--password-stdin")
                                .arg(user, settings.url));
        }
        password = *secret.password;
    }
    PeerMade made = makeSyncPeer(settings, password, loadOptionsFile(folderOf(path)).dateFormat());
    if (!made.peer) return run.fail(made.failure);

    if (!readBook(run, document, operand, true)) return kFailure;
    SyncState state;
    if (const auto notice = state.open(document.filePath(), settings.scope())) {
        run.say(noticeLine(*notice));
    }
    SyncEngine engine(document, *made.peer, state);
    engine.settleConflicts(settings.conflicts);
    run.progress(QStringLiteral("reading %1").arg(made.peer->serverName()));
    if (const auto failed = engine.prepare()) return run.fail(failed->message);
    run.progress(QStringLiteral("syncing with %1").arg(made.peer->serverName()));
    const SyncReport report = engine.run();
    for (const Notice& n : report.notices) run.say(noticeLine(n));
    if (report.failure) return run.fail(report.failure->message);
    run.io.out += QStringLiteral(
                      "in the book: %1 added, %2 updated, %3 removed\n"
                      "on the server: %4 added, %5 updated, %6 removed\n"
                      "conflicts kept as both versions: %7\n")
                      .arg(report.addedLocal)
                      .arg(report.updatedLocal)
                      .arg(report.removedLocal)
                      .arg(report.addedRemote)
                      .arg(report.updatedRemote)
                      .arg(report.removedRemote)
                      .arg(report.conflictsKeptBoth)
                      .toUtf8();
    return report.conflictsKeptBoth > 0 ? kConflictsKept : kSuccess;
}

// --- duplicates --------------------------------------------------------------------------------

// The likely pairs of the Duplicates window, one a line: of each record its first and last
// name, e-mail and phone, then the reasons. Pairs the user called two people in the program are
// left out, as the window leaves them out.
int runDuplicates(Run& run) {
    BookDocument document;
    if (!readBook(run, document, run.args.operands[0], false)) return kFailure;
    const Book& book = document.book();
    std::vector<const PersonRecord*> records;
    records.reserve(static_cast<size_t>(book.count()));
    for (int i = 0; i < book.count(); ++i) records.push_back(&book.at(i));
    std::vector<DuplicatePair> pairs = findDuplicates(records);

    // Read only: a damaged file of decisions is left where it is for the program to set aside.
    const QString decisionsPath = duplicateDecisionsPathFor(book.filePath());
    const FileContent file = readRegularFile(
        decisionsPath,
        decisions_file::kHeaderSize + decisions_file::kCapacity * decisions_file::kEntrySize,
        Excess::Fail);
    if (file.status != FileRead::NotOpened || QFileInfo(decisionsPath).isFile()) {
        const std::optional<std::vector<RecordIdPair>> decided =
            file.status == FileRead::Read ? parseDecisions(file.bytes) : std::nullopt;
        if (decided) {
            const std::set<RecordIdPair> distinct(decided->begin(), decided->end());
            std::erase_if(pairs, [&](const DuplicatePair& p) {
                return distinct.count({std::min(p.first, p.second), std::max(p.first, p.second)});
            });
        } else {
            run.say(QStringLiteral("%1: not a file of decisions the program wrote, so the pairs "
                                   "called two people are listed too")
                        .arg(QDir::toNativeSeparators(decisionsPath)));
        }
    }

    const bool csv = run.args.has(QStringLiteral("csv"));
    QByteArray& out = run.io.out;
    if (csv) {
        out +=
            "First Name 1,Last Name 1,E-Mail 1,Phone 1,"
            "First Name 2,Last Name 2,E-Mail 2,Phone 2,Reasons\n";
    }
    const char separator = csv ? ',' : '\t';
    const auto field = [&](std::string_view text) {
        const QByteArray shownText = shown(text);
        return csv ? csvField(shownText) : shownText;
    };
    for (const DuplicatePair& pair : pairs) {
        for (const RecordId id : {pair.first, pair.second}) {
            const PersonRecord& r = *document.find(id);
            for (const FieldId f :
                 {FieldId::FirstName, FieldId::LastName, FieldId::EMail, FieldId::Phone}) {
                out += field(r.text(f)) + separator;
            }
        }
        out += field(reasonsText(pair.reasons)) + '\n';
    }
    return kSuccess;
}

// --- deleted, restore -------------------------------------------------------------------------

// The deleted records newest first: the number restore takes, when each was deleted (local
// time), first and last name.
int runDeleted(Run& run) {
    DeletedRecords deleted;
    if (const auto notice = deleted.inspect(bookPath(run.args.operands[0]))) {
        return run.fail(QStringLiteral("%1: %2").arg(run.args.operands[0], noticeLine(*notice)));
    }
    const auto& records = deleted.records();
    for (size_t n = 1; n <= records.size(); ++n) {
        const DeletedRecord& r = records[records.size() - n];
        const QByteArray when =
            r.deletedAt.isValid()
                ? r.deletedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8()
                : QByteArray("-");
        run.io.out += QByteArray::number(static_cast<qulonglong>(n)) + '\t' + when + '\t' +
                      shown(r.record->text(FieldId::FirstName)) + '\t' +
                      shown(r.record->text(FieldId::LastName)) + '\n';
    }
    return kSuccess;
}

int runRestore(Run& run) {
    const QString path = bookPath(run.args.operands[0]);
    BookDocument document;
    if (!lockFolder(run, document, path, QStringLiteral("restored"))) return kFailure;
    if (!readBook(run, document, run.args.operands[0], true)) return kFailure;
    const int count = static_cast<int>(document.deletedRecords().records().size());
    std::vector<int> places;
    for (const QString& operand : run.args.operands.mid(1)) {
        bool ok = false;
        const int n = operand.toInt(&ok);
        if (!ok || n < 1 || n > count) {
            return run.usage(QStringLiteral("no deleted record %1 (quillary-tool deleted BOOK "
                                            "lists them)")
                                 .arg(operand));
        }
        places.push_back(count - n);
    }
    const BookDocument::HistoryOutcome restored = document.restoreDeleted(places);
    for (const Notice& n : restored.notices) run.say(noticeLine(n));
    if (const auto notice = document.save()) {
        const QString line =
            QStringLiteral("%1: %2").arg(run.args.operands[0], noticeLine(*notice));
        if (document.book().state() != BookState::Idle) return run.fail(line);
        run.say(line);  // saved, without its backup
    }
    const size_t back = restored.touched.size();
    if (back < places.size()) {
        return run.fail(QStringLiteral("%1: %2 restored, the book has no room for the rest")
                            .arg(run.args.operands[0])
                            .arg(back));
    }
    return kSuccess;
}

// --- report --------------------------------------------------------------------------------

// Reports are laid out and painted on a PDF page: A4 with the margins and resolution of the
// program's PDF printer, and the screen the report font's default size is given for.
constexpr int kReportResolution = 1200;
// Used together with the report resolution to set up the default font.
constexpr int kScreenResolution = 96;

// Gives the field's index by counting on from Division, so the three fields must stay neighbours
// in this order: with Division at 3, "department" gives 4. "none" is accepted for grouping but not
// for sorting.
std::optional<int> categoryField(const QString& name, bool allowNone) {
    if (allowNone && name == QLatin1String("none")) return kGroupNone;
    static const char* const kNames[] = {"division", "department", "position"};
    for (int i = 0; i < 3; ++i) {
        if (name == QLatin1String(kNames[i])) return toIndex(FieldId::Division) + i;
    }
    return std::nullopt;
}

int runReport(Run& run) {
    const QString out = run.args.operands[1];
    const bool pdf = out.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
    if (run.args.has(QStringLiteral("rows")) && run.args.has(QStringLiteral("columns"))) {
        return run.usage(QStringLiteral("--rows and --columns exclude each other"));
    }
    std::optional<int> groupBy;
    if (const auto name = run.args.value(QStringLiteral("group-by"))) {
        groupBy = categoryField(*name, true);
        if (!groupBy) {
            return run.usage(
                QStringLiteral("--group-by takes none, division, department or position, not %1")
                    .arg(*name));
        }
    }
    std::optional<int> orderBy;
    if (const auto name = run.args.value(QStringLiteral("order-by"))) {
        if (*name == QLatin1String("last-name")) orderBy = toIndex(FieldId::LastName);
        if (*name == QLatin1String("date")) orderBy = toIndex(FieldId::EntryDate);
        if (!orderBy) orderBy = categoryField(*name, false);
        if (!orderBy) {
            return run.usage(QStringLiteral("--order-by takes last-name, date, division, "
                                            "department or position, not %1")
                                 .arg(*name));
        }
    }
    std::optional<FieldSelection> fields;
    if (const auto value = run.args.value(QStringLiteral("fields"))) {
        fields = FieldSelection{};
        for (const QString& name : value->split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const std::optional<FieldId> field = fieldNamed(name);
            if (!field) return run.usage(QStringLiteral("unknown field %1 in --fields").arg(name));
            (*fields)[static_cast<size_t>(toIndex(*field))] = true;
        }
    }

    BookDocument document;
    if (!readBook(run, document, run.args.operands[0], false)) return kFailure;
    const Book& book = document.book();
    if (out != QLatin1String("-") &&
        (sameFile(out, book.filePath()) || sameFile(out, backupPathFor(book.filePath())))) {
        return run.fail(QStringLiteral("%1 is the book itself").arg(out));
    }
    const QString folder = folderOf(book.filePath());

    // The print options: a template's, or those a run starts with.
    ReportSettings settings;
    settings.font = ReportFont::defaults(kReportResolution, kScreenResolution);
    if (const auto name = run.args.value(QStringLiteral("template"))) {
        const ReportTemplateList templates =
            readReportTemplates(QDir(folder).filePath(QLatin1String(kReportTemplateFileName)));
        bool ok = false;
        const int index = templates.find(toAnsi(*name, &ok));
        if (!ok || index < 0) {
            return run.fail(QStringLiteral("no report template %1 in %2")
                                .arg(*name, QLatin1String(kReportTemplateFileName)));
        }
        const ReportTemplate& chosen = templates.at(index);
        settings.options = chosen.options;
        settings.groupBy = groupByOfStored(chosen.group);
        settings.orderBy = orderByOfStored(chosen.order);
        settings.font = chosen.font;
    }
    ReportOptions& options = settings.options;
    bool inColumns = options.flag(ReportOptions::kInColumns);
    if (run.args.has(QStringLiteral("rows"))) inColumns = false;
    if (run.args.has(QStringLiteral("columns"))) inColumns = true;
    if (fields) {
        for (int f = 0; f < kFieldCount; ++f) options.flags[f] = (*fields)[static_cast<size_t>(f)];
    }
    setReportLayout(options, inColumns);
    if (groupBy) settings.groupBy = *groupBy;
    if (orderBy) settings.orderBy = *orderBy;

    QBuffer pdfBytes;
    pdfBytes.open(QIODevice::WriteOnly);
    QPdfWriter device(&pdfBytes);
    device.setResolution(kReportResolution);
    device.setCreator(QStringLiteral("Quillary"));
    device.setTitle(QString::fromLatin1(kReportTitle));
    device.setPageOrientation(options.flag(ReportOptions::kLandscape) ? QPageLayout::Landscape
                                                                      : QPageLayout::Portrait);
    const int pageWidth = device.pageLayout().paintRectPixels(kReportResolution).width();
    const DeviceTextMeasure measure(toQFont(settings.font, settings.font.height), &device);

    ColumnsOutcome checked = checkReportLayout(options, measure, pageWidth);
    if (checked.notice) return run.fail(noticeLine(*checked.notice));

    const CategoryLists& lists = listsFor(document);
    run.progress(QStringLiteral("laying out the report"));
    const std::unique_ptr<Printout> printout =
        buildBookReport(book, lists, settings, measure, pageWidth, std::move(checked.columns));

    QByteArray bytes;
    if (pdf) {
        PaintSteps steps;
        steps.beforePage = [&](int page, int pages) {
            run.progress(QStringLiteral("painting page %1 of %2").arg(page).arg(pages));
            return true;
        };
        if (paintReport(device, kReportResolution, *printout, settings.font, steps) !=
            PrintResult::Printed) {
            return run.fail(
                QStringLiteral("%1: %2").arg(out, noticeLine(couldNotCreateFileNotice())));
        }
        bytes = pdfBytes.data();
    } else {
        bytes = printout->text();
    }
    if (out == QLatin1String("-")) {
        run.io.out += bytes;
        return kSuccess;
    }
    if (!saveOutputFile(out, bytes, folder)) {
        return run.fail(QStringLiteral("%1: %2").arg(out, noticeLine(couldNotCreateFileNotice())));
    }
    return kSuccess;
}

// --- the commands ----------------------------------------------------------------------------

std::vector<OptionRule> withOptions(std::vector<OptionRule> rules,
                                    const std::vector<OptionRule>& more) {
    // The rules come in by value, so the shared list of the caller is copied and not changed.
    rules.insert(rules.end(), more.begin(), more.end());
    return rules;
}

const std::vector<Command>& commands() {
    static const std::vector<Command> list{
        {"check",
         "Usage: quillary-tool check BOOK\n"
         "Reads the book as the program opens it and prints its count of records and its sort\n"
         "key. Exits with 1 and the program's message when the program would refuse it.\n",
         {{QStringLiteral("help")}},
         1,
         runCheck},
        {"lists",
         "Usage: quillary-tool lists BOOK\n"
         "Prints the category lists as the program holds them for the book (the list files of\n"
         "its folder and the values of its records): one item a line, after its list's name and\n"
         "a tab.\n",
         {{QStringLiteral("help")}},
         1,
         runLists},
        {"summary",
         "Usage: quillary-tool summary BOOK --by division|department|position [--csv]\n"
         "Prints the counts and percentages of the Summary window, one value a line (name, count\n"
         "and percent separated by tabs), then the totals.\n"
         "  --by FIELD   count by division, department or position\n"
         "  --csv        comma-separated values with a heading line\n",
         {{QStringLiteral("help")}, {QStringLiteral("by"), true}, {QStringLiteral("csv")}},
         1,
         runSummary},
        {"export",
         "Usage: quillary-tool export BOOK OUT [OPTION]...\n"
         "Writes the book's records (those the filters let through) to OUT (- for standard\n"
         "output) as the Export button does.\n"
         "  --format txt|csv|vcf   delimited text, CSV or vCard (by default the one OUT's\n"
         "                         extension names, .csv or .vcf, and delimited text otherwise)\n"
         "  --separator tab|comma|C  between the fields of delimited text (default tab)\n"
         "  --delimiter none|quote|C around each field of delimited text (default none)\n"
         "  --fields LIST          comma-separated fields to write: first-name, last-name, date,\n"
         "                         division, department, position, phone, fax, e-mail,\n"
         "                         description (default all)\n"
         "  --filter-division NAME, --filter-department NAME, --filter-position NAME\n"
         "                         let only records with these values through (repeatable)\n"
         "  --from DATE, --to DATE let only records entered in this period through, the dates\n"
         "                         in the date format of the book's options\n",
         withOptions(kExchangeOptions, {{QStringLiteral("filter-division"), true, true},
                                        {QStringLiteral("filter-department"), true, true},
                                        {QStringLiteral("filter-position"), true, true},
                                        {QStringLiteral("from"), true},
                                        {QStringLiteral("to"), true}}),
         2, runExport},
        {"import",
         "Usage: quillary-tool import BOOK IN [OPTION]...\n"
         "Adds the records of IN (delimited text, CSV or vCard, chosen as for export by --format "
         "or\n"
         "IN's extension) to the book as the Import button does, and saves the book\n"
         "keeping its previous version as the backup. Refused while the program runs on the\n"
         "book's folder. A missing BOOK is a new, empty book.\n"
         "  --format, --separator, --delimiter, --fields  as for export\n"
         "  --duplicates keep|skip add (keep, the default) or leave out the records that are\n"
         "                         likely in the book already, or earlier in IN; their count\n"
         "                         is told on standard error either way\n"
         "  --update-matching      cards whose UID is that of a record of the book (written by\n"
         "                         its export) update that record, whatever its names became;\n"
         "                         without this they are left out. Never added again.\n"
         "  --verbose              print the program's closing message\n",
         withOptions(kExchangeOptions, {{QStringLiteral("verbose")},
                                        {QStringLiteral("duplicates"), true},
                                        {QStringLiteral("update-matching")}}),
         2, runImport},
        {"duplicates",
         "Usage: quillary-tool duplicates BOOK [--csv]\n"
         "Lists the records that are likely the same person, as the Duplicates window offers\n"
         "them: one pair a line, of each record its first and last name, e-mail and phone, then\n"
         "the reasons (\"same e-mail, same phone\"), separated by tabs. Pairs called \"Not the\n"
         "same person\" in the program are left out.\n"
         "  --csv        comma-separated values with a heading line\n",
         {{QStringLiteral("help")}, {QStringLiteral("csv")}},
         1,
         runDuplicates},
        {"deleted",
         "Usage: quillary-tool deleted BOOK\n"
         "Lists the records deleted from the book, kept in the deleted-records book beside it\n"
         "(DATA.del for DATA.dat), newest first: one a line, its number, when it was deleted\n"
         "and its first and last name, separated by tabs.\n",
         {{QStringLiteral("help")}},
         1,
         runDeleted},
        {"restore",
         "Usage: quillary-tool restore BOOK NUMBER...\n"
         "Brings the deleted records of those numbers (as deleted lists them) back into the\n"
         "book, under the ids they had where those are free, and saves the book keeping its\n"
         "previous version as the backup. Refused while the program runs on the book's folder.\n",
         {{QStringLiteral("help")}},
         kBookAndNumbers,
         runRestore},
        {"sync",
         "Usage: quillary-tool sync BOOK [OPTION]...\n"
         "Syncs the book both ways with its directory server, an LDAP directory or a CardDAV\n"
         "address book, by the settings kept beside it (DATA.directory for DATA.dat); options\n"
         "given are kept there for the next time. Prints what it did in the book and on the\n"
         "server. The password comes from the desktop's secret store, or from standard input.\n"
         "Refused while the program runs on the book's folder. A missing BOOK is a new, empty\n"
         "book.\n"
         "  --url URL              ldap://HOST:PORT or ldaps://HOST:PORT (LDAP), or\n"
         "                         http(s)://HOST:PORT/PATH (a CardDAV server or address book)\n"
         "  --base DN              where the book's entries live in the directory\n"
         "  --bind-dn DN           the name to bind as (LDAP)\n"
         "  --filter FILTER        the part of the directory the book holds, e.g. (ou=Sales)\n"
         "  --starttls             secure a plain ldap:// connection with StartTLS\n"
         "  --ca-file FILE         the certificate authorities to check the server by\n"
         "  --user NAME            the user name (CardDAV)\n"
         "  --password-stdin       the password is the first line of standard input\n"
         "  --conflicts keep-both|local|remote\n"
         "                         a record changed on both sides: both versions kept (the\n"
         "                         default), the book's, or the server's\n"
         "Exit status: 0 the book and the server agree, 1 failed, 2 wrong usage, 3 conflicts\n"
         "kept as both versions.\n",
         {{QStringLiteral("help")},
          {QStringLiteral("url"), true},
          {QStringLiteral("base"), true},
          {QStringLiteral("bind-dn"), true},
          {QStringLiteral("filter"), true},
          {QStringLiteral("starttls")},
          {QStringLiteral("ca-file"), true},
          {QStringLiteral("user"), true},
          {QStringLiteral("password-stdin")},
          {QStringLiteral("conflicts"), true}},
         1,
         runSync},
        {"report",
         "Usage: quillary-tool report BOOK OUT [OPTION]...\n"
         "Writes the report of the book's records as Print does into a file: OUT ending in .pdf\n"
         "gets the printed pages as PDF (an A4 page), any other OUT the report's text (- for\n"
         "standard output).\n"
         "  --template NAME        the print options of a report template of the book's folder\n"
         "  --rows, --columns      the records in rows (the default) or in columns\n"
         "  --group-by FIELD       none, division, department or position\n"
         "  --order-by FIELD       last-name (the default), date, division, department or\n"
         "                         position\n"
         "  --fields LIST          the fields printed, as for export\n",
         {{QStringLiteral("help")},
          {QStringLiteral("template"), true},
          {QStringLiteral("rows")},
          {QStringLiteral("columns")},
          {QStringLiteral("group-by"), true},
          {QStringLiteral("order-by"), true},
          {QStringLiteral("fields"), true}},
         2,
         runReport},
    };
    return list;
}

QByteArray programHelp() {
    QByteArray text =
        "Usage: quillary-tool COMMAND [OPTION]... ARGUMENT...\n"
        "       quillary-tool --help | --version\n"
        "The command-line companion of the Quillary personnel directory. BOOK is a data file,\n"
        "or a folder whose DATA.dat is meant.\n"
        "Commands:\n"
        "  check BOOK             count the records and check that the book reads\n"
        "  lists BOOK             print the category lists\n"
        "  summary BOOK --by F    counts by division, department or position\n"
        "  export BOOK OUT        write the records as delimited text, CSV or vCard\n"
        "  import BOOK IN         add the records of such a file to the book\n"
        "  report BOOK OUT        write a report as text or PDF\n"
        "  duplicates BOOK        list the records that are likely the same person\n"
        "  deleted BOOK           list the records deleted from the book\n"
        "  restore BOOK N...      bring deleted records back into the book\n"
        "  sync BOOK              sync the book with its LDAP or CardDAV server\n"
        "'quillary-tool COMMAND --help' tells more.\n"
        "Exit status: 0 done, 1 failed, 2 wrong usage, 3 partly done (an import that filled the\n"
        "book, a sync that kept both versions of a conflict).\n";
    return text;
}

}  // namespace

int runTool(const QStringList& arguments, ToolIo& io) {
    if (arguments.isEmpty()) {
        io.err += "quillary-tool: no command given (see quillary-tool --help)\n";
        return kUsage;
    }
    const QString& first = arguments.front();
    if (first == QLatin1String("--help") || first == QLatin1String("-h")) {
        io.out += programHelp();
        return kSuccess;
    }
    if (first == QLatin1String("--version")) {
        io.out += "quillary-tool " QUILLARY_VERSION "\n";
        return kSuccess;
    }
    const auto& list = commands();
    const auto command = std::find_if(
        list.begin(), list.end(), [&](const Command& c) { return first == QLatin1String(c.name); });
    if (command == list.end()) {
        io.err += QStringLiteral("quillary-tool: unknown command %1 (see quillary-tool --help)\n")
                      .arg(first)
                      .toUtf8();
        return kUsage;
    }
    Run run(*command, parseArguments(arguments.mid(1), command->options), io);
    if (!run.args.error.isEmpty()) return run.usage(run.args.error);
    if (run.args.has(QStringLiteral("help"))) {
        io.out += command->help;
        return kSuccess;
    }
    if (command->operands == kBookAndNumbers) {
        if (run.args.operands.size() < 2) return run.usage(QStringLiteral("needs BOOK and NUMBER"));
    } else if (static_cast<size_t>(run.args.operands.size()) != command->operands) {
        return run.usage(
            command->operands == 1
                ? QStringLiteral("needs BOOK")
                : QStringLiteral("needs BOOK and %1")
                      .arg(QLatin1String(first == QLatin1String("import") ? "IN" : "OUT")));
    }
    return command->run(run);
}

}  // namespace quillary
