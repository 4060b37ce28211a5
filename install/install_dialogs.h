#pragma once

#include <QProgressBar>

#include "drive_map.h"
#include "installation.h"
#include "kit/template_dialog.h"

namespace quillary {
class Services;
}

namespace quillary::install {

class ProgramManager;

// What one run of the installer works with.
struct InstallerSetup {
    QString sourceDirectory;  // the installer's own folder, holding FILES.DAT and the files
    DriveMap drives;
    ProgramManager* programManager = nullptr;
    QString lockPath;  // held while the installer runs, so a second one is refused
};

// The progress bar: white, filled from the left in navy by value x width / 100.
class InstallProgress : public QProgressBar {
    Q_OBJECT
public:
    explicit InstallProgress(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The welcome window (MAIN1_DLG). OK runs the installation over it; Cancel ends at once.
class WelcomeWindow : public TemplateDialog {
    Q_OBJECT
public:
    WelcomeWindow(Services& services, const InstallerSetup& setup, QWidget* parent = nullptr);

protected:
    void onCommand(int id) override;

private:
    Services& m_services;
    const InstallerSetup& m_setup;
};

// The question of first-time or upgrade installation (FIRST_MESSAGE).
class FirstMessageDialog : public TemplateDialog {
    Q_OBJECT
public:
    explicit FirstMessageDialog(QWidget* parent = nullptr);
    InstallMode mode() const { return m_mode; }

protected:
    void onCommand(int id) override;

private:
    InstallMode m_mode = InstallMode::FirstTime;
};

// The installation dialog (INSTALL_DLG): the directory for each section, then the copying, one
// file a second, and the program's menu group and item. Accepted when the installation is done.
class InstallDialog : public TemplateDialog {
    Q_OBJECT
public:
    InstallDialog(Services& services, Installation& installation, ProgramManager& programManager,
                  QWidget* parent = nullptr);

protected:
    void onCommand(int id) override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void showView(const InstallView& view);
    void searchAndShow();
    void onContinue();
    void tick();
    void addToProgramManager();

    Services& m_services;
    Installation& m_installation;
    ProgramManager& m_programManager;
    bool m_prepared = false;
    bool m_copying = false;
    bool m_ended = false;
};

// The whole run: the single-instance check, the welcome window and what follows from it.
void runInstaller(Services& services, const InstallerSetup& setup);

}  // namespace quillary::install
