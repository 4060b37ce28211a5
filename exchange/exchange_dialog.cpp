#include "exchange_dialog.h"

#include <QAbstractButton>
#include <QDir>
#include <QLineEdit>

#include "core/ansi_text.h"
#include "core/records_in_scope.h"
#include "document/book_document.h"
#include "exchange/exchange.h"
#include "kit/services.h"
#include "resources/templates/exp_imp_dlg_ids.h"

namespace quillary {
namespace {

using namespace ids::ExpImpDlg;

// The first character typed in an "Other" field as a byte; 0 when the field is empty.
char firstCharacter(const QLineEdit* edit) {
    if (!edit || edit->text().isEmpty()) return 0;
    const std::string bytes = toAnsi(edit->text().left(1));
    return bytes.empty() ? 0 : bytes.front();
}

std::optional<ExchangeSettings> askSettings(Services& services, QWidget* owner) {
    ExchangeDialog dialog(owner);
    if (!services.runModal(dialog)) return std::nullopt;
    return dialog.settings();
}

}  // namespace

ExchangeDialog::ExchangeDialog(QWidget* parent)
    : TemplateDialog(QStringLiteral("EXP_IMP_DLG"), parent) {
    button(kTabs)->setChecked(true);
    button(kNoDelimiter)->setChecked(true);
    for (int f = 0; f < kFieldCount; ++f) button(kFirstField + f)->setChecked(true);
}

ExchangeSettings ExchangeDialog::settings() const {
    ExchangeSettings s;
    if (button(kTabs)->isChecked()) {
        s.separator = '\t';
    } else if (button(kCommas)->isChecked()) {
        s.separator = ',';
    } else {
        s.separator = firstCharacter(control<QLineEdit>(kOtherSeparatorText));
    }
    if (button(kQuotes)->isChecked()) {
        s.delimiter = '"';
    } else if (button(kOtherDelimiter)->isChecked()) {
        s.delimiter = firstCharacter(control<QLineEdit>(kOtherDelimiterText));
    } else {
        s.delimiter = 0;
    }
    for (int f = 0; f < kFieldCount; ++f) {
        s.included[static_cast<size_t>(f)] = button(kFirstField + f)->isChecked();
    }
    return s;
}

QString exchangeFilePattern() { return QStringLiteral("*.txt;;CSV (*.csv);;vCard (*.vcf)"); }

void runExport(Services& services, QWidget* owner, const Book& book) {
    const std::optional<ExchangeSettings> settings = askSettings(services, owner);
    if (!settings) return;
    const std::optional<SaveChoice> choice =
        services.saveFile(owner, QStringLiteral("Export To File"), exchangeFilePattern());
    if (!choice) return;
    const ExportTarget target = exportTarget(choice->path, choice->filter);
    if (!services.confirmReplace(target.path)) return;
    const Notice done = exportRecords(target.path, recordsInScope(book).visible, *settings,
                                      *target.format, QDir::currentPath());
    services.show(owner, done);
}

bool runImport(Services& services, QWidget* owner, BookDocument& document, int dateFormat,
               const std::function<bool()>& stopRequested) {
    std::optional<ExchangeSettings> settings = askSettings(services, owner);
    if (!settings) return false;
    settings->dateFormat = dateFormat;
    const std::optional<QString> path =
        services.openFile(owner, QStringLiteral("Import From File"), exchangeFilePattern());
    if (!path) return false;
    const ExchangeFormat& format = formatForPath(*path);
    ImportRead read = readImport(*path, *settings, format, stopRequested);
    ImportChoices choices;
    if (read.opened && !read.stopped) {
        findKnownRecords(document, read, *settings);
        // Asked once each, before anything is added; Cancel imports nothing.
        if (!read.updates.empty()) {
            const MessageResult answer =
                services.show(owner, matchingCardsQuestion(static_cast<int>(read.updates.size()),
                                                           static_cast<int>(read.records.size())));
            if (answer == MessageResult::Cancel) return true;
            choices.updateMatching = answer == MessageResult::Yes;
        }
        if (read.duplicateCount > 0) {
            const MessageResult answer =
                services.show(owner, duplicatesQuestion(read.duplicateCount, read.toAdd()));
            if (answer == MessageResult::Cancel) return true;
            choices.skipDuplicates = answer == MessageResult::Yes;
        }
        if (stopRequested && stopRequested()) return true;
    }
    // The windows show the records added just before the last message.
    BookDocument::DeferredChanges held(document);
    const ImportOutcome outcome = applyImport(document, std::move(read), choices, format);
    for (size_t i = 0; i < outcome.notices.size(); ++i) {
        if (i + 1 == outcome.notices.size()) held.release();
        services.show(owner, outcome.notices[i]);
    }
    return true;
}

}  // namespace quillary
