#include "installed_faces.h"

#include <QApplication>
#include <QFontDatabase>
#include <cstdio>

#include "core/font_faces.h"

namespace quillary {

QStringList missingFaces() {
    QStringList out;
    for (const StandInFace& s : standInFaces()) {
        const QString face = QString::fromLatin1(s.face);
        const QString entry = QStringLiteral("%1 (%2)").arg(face, QLatin1String(s.package));
        if (!QFontDatabase::hasFamily(face) && !out.contains(entry)) out.append(entry);
    }
    return out;
}

void installFaces() {
    // The size Qt gives a desktop without settings of its own.
    QApplication::setFont(QFont(faceFor(QStringLiteral("MS Sans Serif")), 9));
    const QStringList missing = missingFaces();
    if (missing.isEmpty()) return;
    const QByteArray text = QStringLiteral(
                                "%1: these fonts are not installed, the windows are drawn in "
                                "other faces: %2\n")
                                .arg(QCoreApplication::applicationName(), missing.join(u", "))
                                .toLocal8Bit();
    std::fputs(text.constData(), stderr);
}

}  // namespace quillary
