#include "directory_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include "conflicts_dialog.h"
#include "document/book_document.h"
#include "kit/help_box.h"
#include "kit/right_click_help.h"
#include "kit/services.h"
#include "resources/templates/directory_dlg_ids.h"

namespace quillary {
namespace {

constexpr int kHelpBox = 805;

// The wait cursor while the window waits for the server; the window takes no input then.
class BusyWindow {
public:
    explicit BusyWindow(QWidget& window) : m_window(window), m_focus(window.focusWidget()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_window.setEnabled(false);
    }
    ~BusyWindow() {
        m_window.setEnabled(true);
        if (m_focus) m_focus->setFocus(Qt::OtherFocusReason);
        QApplication::restoreOverrideCursor();
    }
    BusyWindow(const BusyWindow&) = delete;
    BusyWindow& operator=(const BusyWindow&) = delete;

private:
    QWidget& m_window;
    QPointer<QWidget> m_focus;
};

}  // namespace

DirectoryDialog::DirectoryDialog(Services& services, BookDocument& document, PeerMaker maker,
                                 std::function<bool()> endRequested, QWidget* parent)
    : TemplateDialog(QStringLiteral("DIRECTORY_DLG"), parent),
      m_services(services),
      m_document(document),
      m_maker(std::move(maker)),
      m_endRequested(std::move(endRequested)),
      m_store(SecretStore::kAnswerWithinMs, m_endRequested) {
    using namespace ids::DirectoryDlg;
    const std::pair<int, int> buddies[] = {{kUrlLabel, kUrl},       {kBaseDnLabel, kBaseDn},
                                           {kBindDnLabel, kBindDn}, {kFilterLabel, kFilter},
                                           {kCaFileLabel, kCaFile}, {kPasswordLabel, kPassword}};
    for (const auto& [label, field] : buddies) {
        control<QLabel>(label)->setBuddy(control(field));
        // Server names, DNs and passwords are any Unicode text, not the book's code page.
        control<QLineEdit>(field)->setValidator(nullptr);
    }
    const DirectorySettingsRead read = readDirectorySettings(m_document.filePath());
    if (read.notice) m_services.show(this, *read.notice);
    showSettings(read.settings);
    enableRightClickHelp(m_services, *this, QStringLiteral("DIRECTORY_DLG"));
    control(kUrl)->setFocus();
}

bool DirectoryDialog::ending() const { return m_endRequested && m_endRequested(); }

void DirectoryDialog::showSettings(const DirectorySettings& s) {
    using namespace ids::DirectoryDlg;
    control<QLineEdit>(kUrl)->setText(s.url);
    control<QCheckBox>(kStartTls)->setChecked(s.startTls);
    control<QLineEdit>(kBaseDn)->setText(s.baseDn);
    control<QLineEdit>(kBindDn)->setText(s.isCardDav() ? s.user : s.bindDn);
    control<QLineEdit>(kFilter)->setText(s.filter);
    control<QLineEdit>(kCaFile)->setText(s.caFile);
    control<QCheckBox>(kSyncAtStart)->setChecked(s.syncAtStart);
    control<QCheckBox>(kSyncAtExit)->setChecked(s.syncAtExit);
}

DirectorySettings DirectoryDialog::settings() const {
    using namespace ids::DirectoryDlg;
    // What the fields do not show (the conflicts policy of the command line) stays as saved.
    DirectorySettings s = readDirectorySettings(m_document.filePath()).settings;
    s.url = control<QLineEdit>(kUrl)->text().trimmed();
    s.startTls = control<QCheckBox>(kStartTls)->isChecked();
    s.baseDn = control<QLineEdit>(kBaseDn)->text().trimmed();
    const QString name = control<QLineEdit>(kBindDn)->text().trimmed();
    if (s.isCardDav()) {
        s.user = name;
    } else {
        s.bindDn = name;
    }
    s.filter = control<QLineEdit>(kFilter)->text().trimmed();
    s.caFile = control<QLineEdit>(kCaFile)->text().trimmed();
    s.syncAtStart = control<QCheckBox>(kSyncAtStart)->isChecked();
    s.syncAtExit = control<QCheckBox>(kSyncAtExit)->isChecked();
    return s;
}

QString DirectoryDialog::lastResult() const {
    return control<QLabel>(ids::DirectoryDlg::kLastResult)->text();
}

void DirectoryDialog::onCommand(int id) {
    switch (id) {
        case ids::DirectoryDlg::kTestConnection:
            testConnection();
            return;
        case ids::DirectoryDlg::kSyncNow:
            syncNow();
            return;
        case ids::DirectoryDlg::kBrowse:
            browseCaFile();
            return;
        case ids::DirectoryDlg::kHelp:
            showHelpBox(m_services, this, kHelpBox);

            return;
        default:
            TemplateDialog::onCommand(id);
    }
}

void DirectoryDialog::done(int result) {
    // Closing keeps what the fields say; settings that cannot be written keep the window open,
    // unless the session is ending.
    if (!saveSettings() && !ending()) return;
    TemplateDialog::done(result);
}

bool DirectoryDialog::saveSettings() {
    const DirectorySettings s = settings();
    const DirectorySettings saved = readDirectorySettings(m_document.filePath()).settings;
    if (s != saved && !writeDirectorySettings(m_document.filePath(), s)) {
        const QString why = s.invalidity();
        m_services.show(
            this, Notice{why.isEmpty() ? tr("The directory settings could not be written to %1.")
                                             .arg(QDir::toNativeSeparators(
                                                 directorySettingsPathFor(m_document.filePath())))
                                       : tr("The directory settings cannot be kept: %1.").arg(why),
                         QStringLiteral("DIRECTORY"), MessageIcon::Stop});
        return false;
    }
    auto* edit = control<QLineEdit>(ids::DirectoryDlg::kPassword);
    const QString typed = edit->text();
    if (typed.isEmpty() || !needsPassword(s)) return true;
    const SecretKey key = secretKeyFor(s);
    // Never shown back: once taken, the field is empty again.
    edit->clear();
    if (std::optional<QString> failure = m_store.write(key, typed)) {
        m_unstoredKey = key;
        m_unstoredPassword = typed;
        m_services.show(this,
                        Notice{*failure, QStringLiteral("DIRECTORY"), MessageIcon::Exclamation});
    } else {
        m_unstoredKey.reset();
        m_unstoredPassword.clear();
    }
    return true;
}

std::optional<QString> DirectoryDialog::password(const DirectorySettings& s) {
    if (!needsPassword(s)) return QString();
    const SecretKey key = secretKeyFor(s);
    if (m_unstoredKey && m_unstoredKey->serverUrl == key.serverUrl &&
        m_unstoredKey->user == key.user) {
        return m_unstoredPassword;
    }
    const SecretRead read = m_store.read(key);
    if (read.password) return read.password;
    if (read.failure) {
        m_services.show(
            this, Notice{*read.failure, QStringLiteral("DIRECTORY"), MessageIcon::Exclamation});
    }
    m_services.show(this, Notice{tr("Type the password for %1 on %2.").arg(key.user, key.serverUrl),
                                 QStringLiteral("DIRECTORY"), MessageIcon::Exclamation});
    control(ids::DirectoryDlg::kPassword)->setFocus();
    return std::nullopt;
}

void DirectoryDialog::testConnection() {
    if (!saveSettings()) return;
    const DirectorySettings s = settings();
    const std::optional<QString> pass = password(s);
    if (!pass) return;
    std::optional<PeerFailure> failure;
    {
        BusyWindow busy(*this);
        failure = quillary::testConnection(s, *pass, m_maker);
    }
    if (ending()) return;
    showResult(failure ? failure->message : tr("The server %1 takes these settings.").arg(s.url));
}

void DirectoryDialog::syncNow() {
    if (!saveSettings()) return;
    const DirectorySettings s = settings();
    const std::optional<QString> pass = password(s);
    if (!pass) return;
    DirectorySync sync(m_document, m_maker);
    std::optional<PeerFailure> failure;
    {
        BusyWindow busy(*this);
        failure = sync.prepare(s, *pass);
    }
    if (ending()) return;
    for (const Notice& n : sync.notices()) m_services.show(this, n);
    if (failure) {
        showResult(failure->message);
        return;
    }
    if (!sync.conflicts().empty()) {
        ConflictsDialog conflicts(m_services, sync.conflicts(), this);
        if (!m_services.runModal(conflicts)) {
            if (!ending()) showResult(tr("The sync was cancelled: nothing changed."));
            return;
        }
    }
    SyncReport report;
    {
        BusyWindow busy(*this);
        report = sync.run();
    }
    if (ending()) return;
    for (const Notice& n : report.notices) m_services.show(this, n);
    showResult(syncReportText(report));
}

void DirectoryDialog::showResult(const QString& text) {
    control<QLabel>(ids::DirectoryDlg::kLastResult)->setText(text);
}

void DirectoryDialog::browseCaFile() {
    const std::optional<QString> file = m_services.openFile(
        this, tr("CA file"), QStringLiteral("Certificates (*.pem *.crt);;All files (*)"));
    if (file) control<QLineEdit>(ids::DirectoryDlg::kCaFile)->setText(*file);
}

}  // namespace quillary
