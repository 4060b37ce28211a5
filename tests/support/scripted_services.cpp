#include "scripted_services.h"

#include <gtest/gtest.h>

#include <QPointer>

namespace quillary::testing {

// The flag tells a timer started without a context, which must fire, from one whose context has
// since been destroyed; the QPointer is null in both cases.
struct ScriptedServices::Timer {
    QPointer<QObject> context;
    bool hadContext;
    int ms;
    std::function<void()> action;
};

// Defined here because the header only declares Timer, and destroying the unique_ptrs needs the
// complete type.
ScriptedServices::ScriptedServices() = default;
ScriptedServices::~ScriptedServices() = default;

MessageResult ScriptedServices::messageBox(QWidget*, const QString& text, const QString& caption,
                                           MessageIcon icon, MessageButtons buttons,
                                           const QString& yesText, const QString& noText) {
    m_messages.push_back({text, caption, icon, buttons, m_beepPending, yesText, noText});
    m_beepPending = false;
    if (buttons == MessageButtons::Ok) return MessageResult::Ok;
    if (m_answers.empty()) {
        ADD_FAILURE() << "unexpected question: " << text.toStdString() << " ["
                      << caption.toStdString() << "]";
        return MessageResult::No;
    }
    const MessageResult answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

std::optional<SaveChoice> ScriptedServices::nextFile(const QString& caption,
                                                     const QString& pattern) {
    m_fileDialogsRun.emplace_back(caption, pattern);
    if (m_files.empty()) {
        ADD_FAILURE() << "unexpected file dialog: " << caption.toStdString();
        return std::nullopt;
    }
    // Taken apart: copying the optional whole trips a false uninitialised-use warning of g++ 12.
    const bool cancelled = !m_files.front().path.has_value();
    SaveChoice choice{m_files.front().path.value_or(QString()), m_files.front().filter};
    m_files.pop_front();
    if (cancelled) return std::nullopt;
    // A file dialog starts with the first entry of its pattern selected.
    if (choice.filter.isEmpty()) choice.filter = pattern.section(QStringLiteral(";;"), 0, 0);
    return choice;
}

std::optional<QString> ScriptedServices::openFile(QWidget*, const QString& caption,
                                                  const QString& pattern) {
    const std::optional<SaveChoice> choice = nextFile(caption, pattern);
    if (!choice) return std::nullopt;
    return choice->path;
}

std::optional<SaveChoice> ScriptedServices::saveFile(QWidget*, const QString& caption,
                                                     const QString& pattern) {
    return nextFile(caption, pattern);
}

bool ScriptedServices::runModal(QDialog& dialog) {
    m_modalsRun.push_back(dialog.windowTitle());
    if (m_modals.empty()) {
        ADD_FAILURE() << "unexpected modal dialog: " << dialog.windowTitle().toStdString() << " ("
                      << dialog.objectName().toStdString() << ")";
        return false;
    }
    // Taken off the queue before it runs, so a script may itself open another modal dialog and
    // meet the next entry.
    DialogScript script = std::move(m_modals.front());
    m_modals.pop_front();
    // Neither Rejected (0) nor Accepted (1), so a script that pressed no button is noticed below.
    dialog.setResult(-1);
    dialog.show();
    script(dialog);
    const bool accepted = dialog.result() == QDialog::Accepted;
    if (dialog.result() == -1) {
        ADD_FAILURE() << "the script left dialog " << dialog.objectName().toStdString() << " open";
    }
    dialog.hide();
    return accepted;
}

void ScriptedServices::beep() {
    ++m_beeps;
    m_beepPending = true;
}

void ScriptedServices::singleShot(QObject* context, int ms, std::function<void()> action) {
    m_timers.push_back(
        std::make_unique<Timer>(Timer{context, context != nullptr, ms, std::move(action)}));
}

std::vector<int> ScriptedServices::pendingTimerDelays() const {
    std::vector<int> delays;
    for (const auto& t : m_timers) delays.push_back(t->ms);
    return delays;
}

void ScriptedServices::fireTimers() {
    while (!m_timers.empty()) {
        // Moved out first, since an action may start timers while the loop runs. Delays are
        // ignored: timers fire in the order they were started.
        auto timers = std::move(m_timers);
        m_timers.clear();
        for (auto& t : timers) {
            if (t->hadContext && !t->context) continue;
            t->action();
        }
    }
}

std::vector<RecordedMessage> ScriptedServices::takeMessages() {
    auto out = std::move(m_messages);
    m_messages.clear();
    return out;
}

void ScriptedServices::verifyAndReset() {
    EXPECT_TRUE(m_answers.empty()) << m_answers.size() << " scripted answer(s) left unused";
    EXPECT_TRUE(m_modals.empty()) << m_modals.size() << " scripted dialog(s) left unused";
    EXPECT_TRUE(m_files.empty()) << m_files.size() << " scripted file answer(s) left unused";
    m_answers.clear();
    m_modals.clear();
    m_files.clear();
    m_messages.clear();
    m_modalsRun.clear();
    m_fileDialogsRun.clear();
    m_timers.clear();
    m_beeps = 0;
    m_beepPending = false;
}

ScopedScriptedServices::~ScopedScriptedServices() { m_services.verifyAndReset(); }

}  // namespace quillary::testing
