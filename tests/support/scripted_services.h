#pragma once

#include <QDate>
#include <QDialog>
#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "kit/services.h"

namespace quillary::testing {

struct RecordedMessage {
    QString text;
    QString caption;
    MessageIcon icon;
    MessageButtons buttons;
    bool beepBefore;    // a beep came since the previous message
    QString yesText{};  // the captions the question gave its Yes and No buttons
    QString noText{};

    Notice notice() const { return {text, caption, icon}; }
};

// Services for tests: messages are recorded and answered from a queue, modal dialogs are handed
// to a callback that sets their controls and presses a button, files and today's date come from
// the script, and timers fire only when the test says so. Any scripted answer left over, or an
// unexpected message or modal run, fails the test (checked in verifyAndReset()).
class ScriptedServices : public Services {
public:
    using DialogScript = std::function<void(QDialog&)>;

    ScriptedServices();
    ~ScriptedServices() override;

    // Answers for the next Yes/No and OK/Cancel messages, in order (OK messages take no answer).
    void answerNext(MessageResult answer) { m_answers.push_back(answer); }
    // The next modal run calls this; the script presses a button (accept, reject, or a click).
    void onNextModal(DialogScript script) { m_modals.push_back(std::move(script)); }
    void answerNextOpenFile(std::optional<QString> path) {
        m_files.push_back({std::move(path), {}});
    }
    // `filter` is the entry of the pattern the user selects; by default the dialog's first.
    void answerNextSaveFile(std::optional<QString> path, QString filter = {}) {
        m_files.push_back({std::move(path), std::move(filter)});
    }
    void setToday(const QDate& date) { m_today = date; }

    // Fires every pending timer whose context still exists (repeatedly, as they may add more).
    void fireTimers();
    int pendingTimers() const { return static_cast<int>(m_timers.size()); }
    // The delays, in milliseconds, of the timers not fired yet, in the order they were started.
    std::vector<int> pendingTimerDelays() const;

    const std::vector<RecordedMessage>& messages() const { return m_messages; }
    std::vector<RecordedMessage> takeMessages();
    int beeps() const { return m_beeps; }
    // Fails the current test for unused answers; clears everything.
    void verifyAndReset();

    MessageResult messageBox(QWidget* owner, const QString& text, const QString& caption,
                             MessageIcon icon, MessageButtons buttons, const QString& yesText,
                             const QString& noText) override;
    std::optional<QString> openFile(QWidget* owner, const QString& caption,
                                    const QString& pattern) override;
    std::optional<SaveChoice> saveFile(QWidget* owner, const QString& caption,
                                       const QString& pattern) override;
    bool runModal(QDialog& dialog) override;
    void beep() override;
    QDate today() override { return m_today; }
    void singleShot(QObject* context, int ms, std::function<void()> action) override;

    // Captions of the modal dialogs run so far (their window titles), in order.
    const std::vector<QString>& modalsRun() const { return m_modalsRun; }
    // Caption and pattern of each file dialog asked so far, in order.
    const std::vector<std::pair<QString, QString>>& fileDialogsRun() const {
        return m_fileDialogsRun;
    }

private:
    struct Timer;
    struct FileAnswer {
        std::optional<QString> path;
        QString filter;
    };
    // The next scripted file answer, recorded as a run of a file dialog; nothing when cancelled.
    std::optional<SaveChoice> nextFile(const QString& caption, const QString& pattern);

    std::deque<MessageResult> m_answers;
    std::deque<DialogScript> m_modals;
    std::deque<FileAnswer> m_files;
    std::vector<RecordedMessage> m_messages;
    std::vector<QString> m_modalsRun;
    std::vector<std::pair<QString, QString>> m_fileDialogsRun;
    std::vector<std::unique_ptr<Timer>> m_timers;
    QDate m_today{2005, 3, 7};
    int m_beeps = 0;
    bool m_beepPending = false;
};

// A ScriptedServices for the scope of a test, which the test hands to what it builds; its
// leftover answers fail the test when the scope ends.
class ScopedScriptedServices {
public:
    ScopedScriptedServices() = default;
    ~ScopedScriptedServices();

    ScriptedServices& operator*() { return m_services; }
    ScriptedServices* operator->() { return &m_services; }

private:
    ScriptedServices m_services;
};

}  // namespace quillary::testing
