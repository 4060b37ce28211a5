#include "qt_services.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>

#include "template_dialog.h"

namespace quillary {

QString messageLines(const QString& text) {
    QString out = text;
    // The pairs go first; otherwise "a\r\nb" would end up with two line breaks instead of one.
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

MessageResult QtServices::messageBox(QWidget* owner, const QString& text, const QString& caption,
                                     MessageIcon icon, MessageButtons buttons,
                                     const QString& yesText, const QString& noText) {
    QMessageBox box(owner);
    box.setWindowFlags(kDialogFrame);
    box.setWindowTitle(caption);
    box.setText(messageLines(text));
    box.setTextFormat(Qt::PlainText);
    switch (icon) {
        case MessageIcon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case MessageIcon::Exclamation:
            box.setIcon(QMessageBox::Warning);
            break;
        case MessageIcon::Stop:
            box.setIcon(QMessageBox::Critical);
            break;
        case MessageIcon::Question:
            box.setIcon(QMessageBox::Question);
            break;
        case MessageIcon::None:
            box.setIcon(QMessageBox::NoIcon);
            break;
    }
    if (buttons == MessageButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
    } else if (buttons == MessageButtons::OkCancel) {
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Cancel);
    } else if (buttons == MessageButtons::YesNoCancel) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::Cancel);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    if (!yesText.isEmpty() && box.button(QMessageBox::Yes)) {
        box.button(QMessageBox::Yes)->setText(yesText);
    }
    if (!noText.isEmpty() && box.button(QMessageBox::No)) {
        box.button(QMessageBox::No)->setText(noText);
    }
    const int result = box.exec();
    if (buttons == MessageButtons::YesNoCancel) {
        return result == QMessageBox::Yes  ? MessageResult::Yes
               : result == QMessageBox::No ? MessageResult::No
                                           : MessageResult::Cancel;
    }
    if (buttons == MessageButtons::YesNo) {
        return result == QMessageBox::Yes ? MessageResult::Yes : MessageResult::No;
    }
    if (buttons == MessageButtons::OkCancel) {
        return result == QMessageBox::Ok ? MessageResult::Ok : MessageResult::Cancel;
    }
    return MessageResult::Ok;
}

std::optional<QString> QtServices::openFile(QWidget* owner, const QString& caption,
                                            const QString& pattern) {
    // The filter offers the pattern first and all files second: "*.dat" becomes "*.dat;;*".
    const QString path = QFileDialog::getOpenFileName(owner, caption, QDir::currentPath(),
                                                      pattern + QStringLiteral(";;*"));
    if (path.isEmpty()) return std::nullopt;
    return path;
}

std::optional<SaveChoice> QtServices::saveFile(QWidget* owner, const QString& caption,
                                               const QString& pattern) {
    SaveChoice choice;
    // The caller asks before replacing a file, once the name is final (it may add an extension).
    choice.path = QFileDialog::getSaveFileName(owner, caption, QDir::currentPath(),
                                               pattern + QStringLiteral(";;*"), &choice.filter,
                                               QFileDialog::DontConfirmOverwrite);
    if (choice.path.isEmpty()) return std::nullopt;
    return choice;
}

bool QtServices::runModal(QDialog& dialog) { return dialog.exec() == QDialog::Accepted; }

void QtServices::beep() { QApplication::beep(); }

QDate QtServices::today() { return QDate::currentDate(); }

void QtServices::singleShot(QObject* context, int ms, std::function<void()> action) {
    // A precise timer: Qt's default for two seconds and more is a coarse one, which may fire up
    // to 5 % early, and a described delay (the modem's pick-up prompt) must never come early.
    auto* timer = new QTimer(context);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, context, [timer, action = std::move(action)] {
        timer->deleteLater();
        action();
    });
    timer->start(ms);
}

}  // namespace quillary
