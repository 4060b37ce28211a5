#include "install_dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QPainter>
#include <QPushButton>

#include "core/ansi_text.h"
#include "install_notices.h"
#include "kit/picture.h"
#include "kit/services.h"
#include "kit/window_colours.h"
#include "program_group.h"
#include "resources/templates/first_message_ids.h"
#include "resources/templates/install_dlg_ids.h"
#include "resources/templates/main1_dlg_ids.h"

namespace quillary::install {
namespace {

const QColor kCyan(0, 255, 255);
const QColor kNavy(0, 0, 128);

void paintCyan(QWidget& dialog) {
    applyWindowColours(dialog, {kCyan, Qt::black, kCyan, kCyan, kCyan}, {});
}

// Builds the two custom controls of the templates and answers null for every other kind or class.
QWidget* makeControl(const ControlTemplate& c, QWidget* parent) {
    if (c.kind != ControlKind::Custom) return nullptr;
    if (c.className == QLatin1String("Picture")) {
        // The label is made before the picture is loaded, because the loading needs the label's
        // pixel ratio.
        auto* picture = new QLabel(parent);
        picture->setPixmap(loadPicture(QStringLiteral(":/pictures/%1.png").arg(c.text),
                                       picture->devicePixelRatioF()));
        picture->setAccessibleName(c.accessibleName);
        return picture;
    }
    if (c.className == QLatin1String("InstallProgress")) return new InstallProgress(parent);
    return nullptr;
}

void tell(Services& services, QWidget* owner, const Notice& notice) {
    services.beep();
    services.show(owner, notice);
}

}  // namespace

InstallProgress::InstallProgress(QWidget* parent) : QProgressBar(parent) {
    // paintEvent divides by 100, so the range and that divisor must change together.
    setRange(0, 100);
    setValue(0);
    setTextVisible(false);
}

void InstallProgress::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // Adding 50 rounds to the nearest pixel: value 33 at width 250 gives (8250 + 50) / 100 = 83,
    // where plain division would give 82.
    const int filled = (value() * width() + 50) / 100;
    painter.fillRect(QRect(0, 0, filled, height()), kNavy);
}

WelcomeWindow::WelcomeWindow(Services& services, const InstallerSetup& setup, QWidget* parent)
    : TemplateDialog(QStringLiteral("MAIN1_DLG"), parent, makeControl),
      m_services(services),
      m_setup(setup) {
    paintCyan(*this);
}

void WelcomeWindow::onCommand(int id) {
    if (id == ids::Main1Dlg::kCancel) {
        reject();
        return;
    }
    if (id != ids::Main1Dlg::kOk) return;
    FileListResult read = readFileList(m_setup.sourceDirectory);
    if (!read.list) {
        tell(m_services, this, fileListNotice(read));
        reject();
        return;
    }
    InstallMode mode = InstallMode::FirstTime;
    if (read.list->offersUpgrade) {
        FirstMessageDialog question(this);
        if (!m_services.runModal(question)) {
            reject();
            return;
        }
        mode = question.mode();
    }
    const std::string group = read.list->sections.front().group;
    Installation installation(std::move(*read.list), mode, m_setup.sourceDirectory, m_setup.drives);
    InstallDialog dialog(m_services, installation, *m_setup.programManager, this);
    if (!m_services.runModal(dialog)) {
        tell(m_services, this, installationFailedNotice());
    } else if (installation.copiedNothing()) {
        tell(m_services, this, nothingCopiedNotice(installation.failures()));
    } else if (installation.failures().empty()) {
        tell(m_services, this, installedNotice(group));
    } else {
        tell(m_services, this, incompleteNotice(group, installation.failures()));
    }
    accept();
}

FirstMessageDialog::FirstMessageDialog(QWidget* parent)
    : TemplateDialog(QStringLiteral("FIRST_MESSAGE"), parent) {}

void FirstMessageDialog::onCommand(int id) {
    if (id == ids::FirstMessage::kFirstTime || id == ids::FirstMessage::kUpgrade) {
        // Stored before accept(), because the caller reads mode() as soon as the dialog has
        // returned.
        m_mode = id == ids::FirstMessage::kUpgrade ? InstallMode::Upgrade : InstallMode::FirstTime;
        accept();
    } else if (id == ids::FirstMessage::kExit) {
        reject();
    }
}

InstallDialog::InstallDialog(Services& services, Installation& installation,
                             ProgramManager& programManager, QWidget* parent)
    : TemplateDialog(QStringLiteral("INSTALL_DLG"), parent, makeControl),
      m_services(services),
      m_installation(installation),
      m_programManager(programManager) {
    paintCyan(*this);
    if (auto* edit = control<QLineEdit>(ids::InstallDlg::kTarget)) {
        QPalette p = edit->palette();
        p.setColor(QPalette::Base, Qt::white);
        p.setColor(QPalette::Window, kCyan);
        edit->setPalette(p);
    }
    // The scale's spaces were measured for another font: spread them so that "0%" and "100%"
    // stand at the bar's ends.
    for (QLabel* label : findChildren<QLabel*>()) {
        const QString text = label->text();
        if (!text.startsWith(QLatin1String("0%")) || !text.endsWith(QLatin1String("100%")))
            continue;
        int gaps = 0;  // word spacing widens each run of spaces once
        for (qsizetype i = 1; i < text.size(); ++i) {
            if (text[i] == QLatin1Char(' ') && text[i - 1] != QLatin1Char(' ')) ++gaps;
        }
        const int natural = label->fontMetrics().horizontalAdvance(text);
        if (gaps > 0 && natural < label->width()) {
            QFont font = label->font();
            font.setWordSpacing(qreal(label->width() - natural) / gaps);
            label->setFont(font);
        }
    }
}

void InstallDialog::showEvent(QShowEvent* event) {
    TemplateDialog::showEvent(event);
    if (m_prepared) return;
    m_prepared = true;
    control<InstallProgress>(ids::InstallDlg::kProgress)->setValue(0);
    if (m_installation.mode() == InstallMode::Upgrade) {
        // The search runs once the dialog is on the screen, so that its caption says to wait.
        setWindowTitle(fromAnsi(Installation::searchingCaption()));
        button(ids::InstallDlg::kContinue)->setEnabled(false);
        m_services.singleShot(this, 0, [this] {
            if (m_ended) return;
            searchAndShow();
            button(ids::InstallDlg::kContinue)->setEnabled(true);
        });
    } else {
        showView(m_installation.firstTimeView());
    }
}

void InstallDialog::showView(const InstallView& view) {
    setWindowTitle(fromAnsi(view.caption));
    control<QLabel>(ids::InstallDlg::kExplanation)->setText(fromAnsi(view.explanation));
    control<QLineEdit>(ids::InstallDlg::kTarget)->setText(fromAnsi(view.directory));
}

void InstallDialog::searchAndShow() {
    setWindowTitle(fromAnsi(Installation::searchingCaption()));
    repaint();
    showView(m_installation.searchAndShow());
    m_services.beep();
}

void InstallDialog::onCommand(int id) {
    if (id == ids::InstallDlg::kExit) reject();
    // Exit keeps working during the copying, while a repeated Continue is ignored.
    if (id == ids::InstallDlg::kContinue && !m_copying) onContinue();
}

void InstallDialog::onContinue() {
    auto* edit = control<QLineEdit>(ids::InstallDlg::kTarget);
    const std::string text = toAnsi(edit->text());
    const Validation v = m_installation.confirm(text);
    if (v.verdict == Validation::Verdict::Refused) {
        tell(m_services, this, v.notice);
        reject();
        return;
    }
    if (v.verdict == Validation::Verdict::Exists) {
        m_services.beep();
        if (m_services.show(this, v.notice) != MessageResult::Ok) return;
    }
    if (m_installation.advance()) {
        searchAndShow();
        return;
    }
    // The directory is settled: nothing more to type or confirm while the files are copied.
    m_copying = true;
    edit->setEnabled(false);
    button(ids::InstallDlg::kContinue)->setEnabled(false);
    setWindowTitle(fromAnsi(m_installation.startCopying(text)));
    control<InstallProgress>(ids::InstallDlg::kProgress)->setValue(m_installation.progress());
    m_services.singleShot(this, 1000, [this] { tick(); });
}

void InstallDialog::tick() {
    if (m_ended) return;
    const CopyTick t = m_installation.tick();
    if (t.caption) setWindowTitle(fromAnsi(*t.caption));
    if (t.finished) {
        addToProgramManager();
        accept();
        return;
    }
    control<InstallProgress>(ids::InstallDlg::kProgress)->setValue(t.progress);
    m_services.singleShot(this, 1000, [this] { tick(); });
}

void InstallDialog::addToProgramManager() {
    // No menu entry for a program that is not there.
    if (m_installation.copiedNothing()) return;
    const std::vector<ProgramManagerCommand> commands =
        programManagerCommands(m_installation.programItems());
    if (commands.empty() || m_programManager.execute(commands)) return;
    tell(m_services, this, programManagerNotice());
}

void InstallDialog::done(int result) {
    m_ended = true;  // a tick still pending finds the dialog ended
    TemplateDialog::done(result);
}

void runInstaller(Services& services, const InstallerSetup& setup) {
    QLockFile lock(setup.lockPath);
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) {
        tell(services, nullptr, alreadyRunningNotice());
        return;
    }
    WelcomeWindow welcome(services, setup);
    services.runModal(welcome);
}

}  // namespace quillary::install
