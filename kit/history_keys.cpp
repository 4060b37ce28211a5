#include "history_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextEdit>
#include <QWidget>

namespace quillary {
namespace {

enum class HistoryKey { None, Undo, Redo };

HistoryKey historyKey(const QKeyEvent& e) {
    const Qt::KeyboardModifiers mods = e.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier |
                                                        Qt::AltModifier | Qt::MetaModifier);
    if (e.key() == Qt::Key_Z && mods == Qt::ControlModifier) return HistoryKey::Undo;
    if (e.key() == Qt::Key_Z && mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
        return HistoryKey::Redo;
    }
    if (e.key() == Qt::Key_Y && mods == Qt::ControlModifier) return HistoryKey::Redo;
    return HistoryKey::None;
}

// The field's own undo, when the focus is in a text field that has something to undo (redo).
bool fieldStep(QWidget* focus, bool redo) {
    if (auto* edit = qobject_cast<QLineEdit*>(focus)) {
        if (edit->isReadOnly() || !(redo ? edit->isRedoAvailable() : edit->isUndoAvailable())) {
            return false;
        }
        redo ? edit->redo() : edit->undo();
        return true;
    }
    QTextDocument* document = nullptr;
    if (auto* plain = qobject_cast<QPlainTextEdit*>(focus); plain && !plain->isReadOnly()) {
        document = plain->document();
    } else if (auto* rich = qobject_cast<QTextEdit*>(focus); rich && !rich->isReadOnly()) {
        document = rich->document();
    }
    if (!document || !(redo ? document->isRedoAvailable() : document->isUndoAvailable())) {
        return false;
    }
    redo ? document->redo() : document->undo();
    return true;
}

// Text fields claim the keys for themselves before any shortcut sees them; here the window's
// shortcuts take them instead and hand them to the field while it has something to undo.
class HistoryKeyFilter : public QObject {
public:
    HistoryKeyFilter(QWidget& window) : QObject(&window), m_window(window) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !m_window.isAncestorOf(widget)) return false;
        if (historyKey(*static_cast<QKeyEvent*>(event)) == HistoryKey::None) return false;
        event->ignore();
        return true;
    }

private:
    QWidget& m_window;
};

}  // namespace

void installHistoryKeys(QWidget& window, std::function<void(bool redo)> step) {
    new HistoryKeyFilter(window);
    for (const auto& [key, redo] : {std::pair{QKeySequence(Qt::CTRL | Qt::Key_Z), false},
                                    std::pair{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), true},
                                    std::pair{QKeySequence(Qt::CTRL | Qt::Key_Y), true}}) {
        auto* shortcut = new QShortcut(key, &window);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(shortcut, &QShortcut::activated, &window, [&window, step, redo = redo] {
            if (!window.isVisible() || !window.isEnabled()) return;
            if (fieldStep(QApplication::focusWidget(), redo)) return;
            step(redo);
        });
    }
}

}  // namespace quillary
