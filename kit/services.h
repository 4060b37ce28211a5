#pragma once

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

#include "core/notice.h"

class QDialog;
class QObject;
class QWidget;

namespace quillary {

// A file chosen in a save dialog, with the entry of the dialog's pattern that was selected
// ("CSV (*.csv)"), so that the caller can write what the user chose.
struct SaveChoice {
    QString path;
    QString filter;
};

// The question before a chosen file is replaced: "File Exists. Overwrite?".
Notice replaceFileNotice();

// The only way windows reach the user: messages, file dialogs, modal runs, beeps, timers and
// today's date. The program makes one QtServices at start-up and hands it to every window that
// needs it (a constructor parameter kept as a member, or a parameter of a free function); tests
// hand a ScriptedServices to what they build. There is no global instance.
class Services {
public:
    virtual ~Services() = default;

    // "\r" and "\n" in the text are line breaks. `yesText` and `noText`, where given, are the
    // captions of the Yes and No buttons.
    virtual MessageResult messageBox(QWidget* owner, const QString& text, const QString& caption,
                                     MessageIcon icon, MessageButtons buttons = MessageButtons::Ok,
                                     const QString& yesText = QString(),
                                     const QString& noText = QString()) = 0;
    // Full path of the chosen file, or nothing when cancelled. `pattern` is like "*.dat", or
    // several entries between ";;" ("*.txt;;CSV (*.csv)").
    virtual std::optional<QString> openFile(QWidget* owner, const QString& caption,
                                            const QString& pattern) = 0;
    // The same for a file to write. The dialog never asks about replacing a file: the caller
    // asks once, with the name it will really write, through confirmReplace().
    virtual std::optional<SaveChoice> saveFile(QWidget* owner, const QString& caption,
                                               const QString& pattern) = 0;
    // Runs the dialog modally; true when it was accepted (OK).
    virtual bool runModal(QDialog& dialog) = 0;
    virtual void beep() = 0;
    virtual QDate today() = 0;
    // Calls `action` once after `ms` milliseconds, unless `context` is gone by then.
    virtual void singleShot(QObject* context, int ms, std::function<void()> action) = 0;

    // Every message the program shows comes from a notice function of its subsystem.
    MessageResult show(QWidget* owner, const Notice& notice) {
        return messageBox(owner, notice.text, notice.caption, notice.icon, notice.buttons,
                          notice.yesText, notice.noText);
    }

    // True when `path` names no file, or the user answers Yes to replaceFileNotice() (shown
    // without an owner window).
    bool confirmReplace(const QString& path);
};

}  // namespace quillary
