/*
 * Gives the application its desktop file name, which lets the desktop match windows to their
 * entry, and a window icon with one PNG per size.
 */
#include "desktop_identity.h"

#include <QApplication>
#include <QIcon>

namespace quillary {

QString applicationId() { return QStringLiteral(QUILLARY_APP_ID); }

void installDesktopIdentity() {
    QGuiApplication::setDesktopFileName(applicationId());
    QIcon icon;
    for (int size : {QUILLARY_ICON_SIZES}) {
        icon.addFile(QStringLiteral(":/icons/%1.png").arg(size), QSize(size, size));
    }
    QApplication::setWindowIcon(icon);
}

}  // namespace quillary
