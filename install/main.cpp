#include <QApplication>
#include <QDir>
#include <QStandardPaths>

#include "install_dialogs.h"
#include "kit/installed_faces.h"
#include "kit/qt_services.h"
#include "program_group.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillary Installer"));
    quillary::installFaces();
    quillary::QtServices services;

    using namespace quillary::install;
    InstallerSetup setup;
    setup.sourceDirectory = QCoreApplication::applicationDirPath();
    setup.drives = DriveMap::fromEnvironment();
    XdgProgramManager programManager(setup.drives);
    setup.programManager = &programManager;
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    setup.lockPath = QDir(runtime.isEmpty() ? QDir::tempPath() : runtime)
                         .filePath(QStringLiteral("quillary-install.lck"));
    QDir::setCurrent(setup.sourceDirectory);
    runInstaller(services, setup);

    return 0;
}
