#include "date_edit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QValidator>
#include <algorithm>

#include "core/ansi_text.h"
#include "date_text.h"
#include "kit/services.h"

namespace quillary {
namespace {

constexpr int kDateLength = 8;

// The id of the template control that holds `w` ("id<number>" on it or a parent), or -1.
int controlIdOf(const QWidget* w) {
    for (; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        const QString name = w->objectName();
        if (!name.startsWith(QLatin1String("id"))) continue;
        bool ok = false;
        const int id = name.mid(2).toInt(&ok);
        if (ok) return id;
    }
    return -1;
}

bool isDigitKey(const QKeyEvent* event) {
    const QString t = event->text();
    return t.size() == 1 && t[0] >= QLatin1Char('0') && t[0] <= QLatin1Char('9') &&
           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

}  // namespace

// Holds every edit to the date picture; the program's own text passes as it is until edited.
class DateEdit::PictureValidator : public QValidator {
public:
    explicit PictureValidator(DateEdit* field) : QValidator(field), m_field(field) {}

    State validate(QString& input, int& pos) const override {
        if (!m_field->m_edited && input == m_field->m_programText) return Acceptable;
        const auto fitted = fitDatePicture(toAnsi(input), pos);
        if (!fitted) return Invalid;
        input = fromAnsi(fitted->text);
        pos = fitted->cursor;
        return isDatePictureComplete(fitted->text) ? Acceptable : Intermediate;
    }

private:
    DateEdit* m_field;
};

DateEdit::DateEdit(Services& services, DateFormat dateFormat, QWidget* parent)
    : PageLineEdit(parent),
      m_services(services),
      m_dateFormat(std::move(dateFormat)),
      m_validator(new PictureValidator(this)) {
    setMaxLength(kDateLength);
    setValidator(m_validator);
    connect(this, &QLineEdit::textEdited, this, [this] { m_edited = true; });
}

void DateEdit::setStoredDate(std::string_view stored) {
    m_programText = fromAnsi(toShownDate(stored, m_dateFormat()));
    m_edited = false;
    // An odd text longer than a date is kept whole rather than cut.
    setMaxLength(std::max<int>(kDateLength, static_cast<int>(m_programText.size())));
    setText(m_programText);
    setCursorPosition(0);
}

std::string DateEdit::storedDate() const { return toStoredDate(toAnsi(text()), m_dateFormat()); }

bool DateEdit::isAcceptable() const {
    if (!m_edited && text() == m_programText) return true;
    return isDatePictureComplete(toAnsi(text()));
}

bool DateEdit::checkBeforeClose() {
    if (isAcceptable()) return true;
    complain();
    return false;
}

void DateEdit::complain() {
    m_services.show(window(), datePictureNotice());
    setFocus(Qt::OtherFocusReason);
}

void DateEdit::focusOutEvent(QFocusEvent* event) {
    PageLineEdit::focusOutEvent(event);
    if (isAcceptable()) return;
    // Qt has already moved the focus: the widget that has it now is where the user went.
    const QWidget* next = QApplication::focusWidget();
    if (!next || next == this || next->window() != window()) return;
    const int id = controlIdOf(next);
    if (id == 1 || id == 2) return;
    // A modal message inside a focus change upsets the change; the check runs right after it,
    // unless the user came back meanwhile or another window (a calendar) took over.
    m_services.singleShot(this, 0, [this] {
        if (isVisible() && window()->isActiveWindow() && !hasFocus() && !isAcceptable()) complain();
    });
}

void DateEdit::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && hasSelectedText()) {
        // Enter never replaces the selection: the caret goes to its end first.
        setCursorPosition(selectionEnd());
    } else if (!hasSelectedText() && (key == Qt::Key_Backspace || key == Qt::Key_Delete)) {
        // The slashes belong to the picture: deleting next to one deletes the digit beyond it.
        const QString t = text();
        const int caret = cursorPosition();
        if (key == Qt::Key_Backspace && caret > 1 && caret < t.size() &&
            t[caret - 1] == QLatin1Char('/')) {
            setCursorPosition(caret - 1);
        } else if (key == Qt::Key_Delete && caret + 1 < t.size() && t[caret] == QLatin1Char('/')) {
            setCursorPosition(caret + 1);
        }
    }
    const QString before = text();
    PageLineEdit::keyPressEvent(event);
    if (isDigitKey(event) && text() != before && cursorPosition() == text().size() &&
        (text().size() == 2 || text().size() == 5)) {
        insert(QStringLiteral("/"));
    }
}

ControlFactory dateEditFactory(Services& services, DateEdit::DateFormat dateFormat) {
    return [&services, dateFormat = std::move(dateFormat)](const ControlTemplate& c,
                                                           QWidget* parent) -> QWidget* {
        if (c.kind != ControlKind::Custom || c.className != QLatin1String("DATEEDIT"))
            return nullptr;
        auto* field = new DateEdit(services, dateFormat, parent);

        // A sample date in the template ("00/00/00") is in stored order.
        if (!c.text.isEmpty()) field->setStoredDate(toAnsi(c.text));
        return field;
    };
}

}  // namespace quillary
