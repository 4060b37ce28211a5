#include "desktop_identity.h"

#include <QApplication>
#include <QIcon>

#include "picture.h"

namespace quillary {

QString applicationId() { return QStringLiteral(QUILLARY_APP_ID); }

void installDesktopIdentity() { QGuiApplication::setDesktopFileName(applicationId()); }

void installWindowIcon() {
    QIcon icon;
    for (int size : {QUILLARY_ICON_SIZES}) {
        icon.addPixmap(readPng(QStringLiteral(":/icons/%1.png").arg(size)));
    }
    QApplication::setWindowIcon(icon);
}

}  // namespace quillary
