#include "calendar_dialog.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include "calendar_accessibility.h"
#include "core/ansi_text.h"
#include "kit/help_box.h"
#include "kit/picture.h"
#include "kit/services.h"
#include "resources/templates/calendar_ids.h"

namespace quillary {
namespace {

constexpr int kHeadings = 7;  // the weekdays and the spare heading after them

const QColor kLightGrey(192, 192, 192);
const QColor kGrey(128, 128, 128);
const QColor kBlack(0, 0, 0);
const QColor kYellow(255, 255, 0);
constexpr int kFramePen = 3;

CalendarMonth openingMonth(Services& services) {
    const QDate today = services.today();
    return CalendarMonth(today.year(), today.month(), today.day());
}

// Indexed by grid column, Sunday first, in the same order as the heading controls. Used for the
// spoken dates, not for painting.
constexpr const char* kWeekdays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                      "Thursday", "Friday", "Saturday"};

bool isActive(CellStyle style) {
    return style == CellStyle::Active || style == CellStyle::TodayActive;
}

// The spoken addition to a cell's name. An ordinary day returns an empty string, so nothing extra
// is read out for it.
QString describe(CellStyle style) {
    switch (style) {
        case CellStyle::Empty:
            return QStringLiteral("no day");
        case CellStyle::Day:
            return QString();
        case CellStyle::Active:
            return QStringLiteral("active");
        case CellStyle::TodayActive:
            return QStringLiteral("today, active");
        case CellStyle::Today:
            return QStringLiteral("today");
    }
    return QString();
}

}  // namespace

// These copy constants defined above in the same file, where initialisation runs from top to
// bottom; moved before them, they would copy colours not yet set.
const QColor CalendarDialog::kBackground = kLightGrey;
const QColor CalendarDialog::kHeader = kYellow;

CalendarDayCell::Look CalendarDayCell::lookOf(CellStyle style) {
    switch (style) {
        case CellStyle::Empty:
            // The light grey is also the dialog's background, so an empty cell blends into it. The
            // invalid colour is for the text, which paintEvent() does not draw on such a cell.
            return {kLightGrey, kLightGrey, QColor()};
        case CellStyle::Day:
            return {kGrey, kGrey, kBlack};
        case CellStyle::Active:
            return {kBlack, kGrey, kBlack};
        case CellStyle::TodayActive:
            return {kBlack, kGrey, kYellow};
        case CellStyle::Today:
            return {kYellow, kGrey, kYellow};
    }
    return {};
}

CalendarDayCell::CalendarDayCell(int index, QWidget* parent) : QWidget(parent), m_index(index) {
    setObjectName(QStringLiteral("cell%1").arg(index));
}

// Brings the cell's picture, focus behaviour and accessible texts up to date together. An empty
// date means there is no full date to speak.
void CalendarDayCell::setLook(const std::string& text, CellStyle style, const QString& date) {
    // Taken before m_style is overwritten, to tell below whether the selection moved.
    const bool wasActive = isActive(m_style);
    m_text = fromAnsi(text);
    m_style = style;
    // Only the active day is a stop of the Tab key; the arrow keys reach the others.
    setFocusPolicy(style == CellStyle::Empty ? Qt::NoFocus
                   : isActive(style)         ? Qt::StrongFocus
                                             : Qt::ClickFocus);
    // Prefers the full date, such as "Tuesday 5 March 2024", then the bare cell text, then
    // "Empty", so that a screen reader has something to say for each cell.
    const QString name = !date.isEmpty()              ? date
                         : m_text.trimmed().isEmpty() ? QStringLiteral("Empty")
                                                      : m_text.trimmed();
    setAccessibleName(name);
    setAccessibleDescription(describe(style));
    if (wasActive != isActive(style)) {
        QAccessible::State changed;
        // Marks which state changed, not its new value. The listener asks the cell's interface for
        // that, so m_style must already be set when the event goes out.
        changed.selected = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
    update();
}

void CalendarDayCell::paintEvent(QPaintEvent*) {
    const Look look = lookOf(m_style);
    QPainter p(this);
    p.fillRect(rect(), look.fill);
    QPen pen(look.frame, kFramePen);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // A pen paints half its width to each side of the line. Moving the rectangle in by 1.5 keeps
    // the 3 pixel frame inside the widget: at width 20 the line runs from 1.5 to 18.5 and the
    // paint covers 0 to 20.
    const qreal half = kFramePen / 2.0;
    p.drawRect(QRectF(half, half, width() - kFramePen, height() - kFramePen));
    if (m_style == CellStyle::Empty || m_text.isEmpty()) return;
    // The digits take the platform's normal font smoothing, like every painted text. Their grey
    // cell is filled in whole window pixels, so that it meets the frame without a blended edge
    // on a denser screen.
    p.fillRect(QRect(2, 2, fontMetrics().horizontalAdvance(m_text), fontMetrics().height()), kGrey);
    p.setPen(look.text);
    // drawText() takes the baseline, so the ascent is added to put the top of the digits at 2,
    // level with the grey fill.
    p.drawText(QPoint(2, 2 + fontMetrics().ascent()), m_text);
}

void CalendarDayCell::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit pressed(m_index);
    QWidget::mousePressEvent(event);
}

void CalendarDayCell::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Shift and the keypad flag do not stop a key here. With Alt or Ctrl the key goes to
            // QWidget, which ignores it, so the dialog can still handle it as a shortcut.
            if (event->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) break;
            emit keyPressed(m_index, event->key());
            // Returning without calling QWidget keeps the key from also reaching the dialog, where
            // Enter could press a default button.
            event->accept();
            return;
        default:
            break;
    }
    QWidget::keyPressEvent(event);
}

CalendarDialog::CalendarDialog(Services& services, QWidget* owner, int target)
    : TemplateDialog(QStringLiteral("CALENDAR"), owner),
      m_services(services),
      m_target(target),
      m_month(openingMonth(services)) {
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, kBackground);
    setPalette(p);
    for (int id : {ids::Calendar::kMonthText, ids::Calendar::kDayText, ids::Calendar::kYearText}) {
        auto* label = control<QLabel>(id);
        label->setAutoFillBackground(true);
        QPalette lp = label->palette();
        lp.setColor(QPalette::Window, kHeader);
        lp.setColor(QPalette::WindowText, kBlack);
        label->setPalette(lp);
    }
    for (int i = 0; i < kHeadings; ++i) {
        auto* heading = control<QPushButton>(ids::Calendar::kSunday + i);
        const QString picture =
            QStringLiteral(":/pictures/%1.png").arg(1000 + ids::Calendar::kSunday + i);
        heading->setFlat(true);
        heading->setFocusPolicy(Qt::NoFocus);
        heading->setIcon(loadPictureIcon(picture));
        heading->setIconSize(loadPicture(picture, 1.0).size());
        heading->setProperty(kHeadingProperty, true);
    }
    m_grid = new CalendarGrid(this);
    installCalendarAccessibility(this);
    for (int i = 0; i < CalendarMonth::kCells; ++i) {
        auto* cell = new CalendarDayCell(i, this);
        connect(cell, &CalendarDayCell::pressed, this, [this](int index) {
            if (m_month.click(index)) refresh();
        });
        connect(cell, &CalendarDayCell::keyPressed, this, &CalendarDialog::onCellKey);
        m_cells[static_cast<size_t>(i)] = cell;
    }
    placeCells();
    refresh();
}

void CalendarDialog::placeCells() {
    // The grid is laid out for base units of 8 x 16 pixels (a cell 20 pixels square, columns
    // 34 and rows 22 pixels apart) and follows the dialog's own base units.
    const DialogUnits du(font());
    for (int i = 0; i < CalendarMonth::kCells; ++i) {
        const int column = i % 7;
        const int row = i / 7;
        // At those base units one dialog unit gives two pixels, hence the halving. Cell 8 is in
        // column 1, row 1, so it starts at x = 23 + 34 = 57 and y = 48 + 22 = 70.
        m_cells[static_cast<size_t>(i)]->setGeometry(
            du.x(23 + 34 * column) / 2, du.y(48 + 22 * row) / 2, du.x(20) / 2, du.y(20) / 2);
    }
}

QWidget* CalendarDialog::heading(int column) const {
    return column >= 0 && column < kHeadings ? control(ids::Calendar::kSunday + column) : nullptr;
}

// Receives just the keys that CalendarDayCell::keyPressEvent() lets through.
void CalendarDialog::onCellKey(int index, int key) {
    switch (key) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down: {
            const int step = key == Qt::Key_Left    ? -1
                             : key == Qt::Key_Right ? 1
                             : key == Qt::Key_Up    ? -7
                                                    : 7;
            const int target = index + step;
            // Left from cell 7 goes to cell 6, the end of the row above. Up from cell 3 gives -4
            // and is dropped: arrows do not turn the page.
            if (target >= 0 && target < CalendarMonth::kCells && m_month.click(target)) refresh();
            return;
        }
        case Qt::Key_PageUp:
            onCommand(ids::Calendar::kPrevious);
            return;
        case Qt::Key_PageDown:
            onCommand(ids::Calendar::kNext);
            return;
        case Qt::Key_Space:
            if (m_month.click(index)) refresh();
            return;
        // Return and Enter are the keys left over, and both send the date.
        default:
            onCommand(ids::Calendar::kSend);
            return;
    }
}

void CalendarDialog::refresh() {
    bool gridHadFocus = false;
    const QString month = fromAnsi(m_month.monthText()).trimmed();
    const QString year = fromAnsi(m_month.yearText());
    for (int i = 0; i < CalendarMonth::kCells; ++i) {
        CalendarDayCell* cell = m_cells[static_cast<size_t>(i)];
        // Focus is noted across the whole pass, since the cell holding it may no longer be the
        // active one, or may have lost its day.
        gridHadFocus = gridHadFocus || cell->hasFocus();
        const QString day = fromAnsi(m_month.cellText(i)).trimmed();
        const QString date = day.isEmpty()
                                 ? QString()
                                 : QStringLiteral("%1 %2 %3 %4")
                                       .arg(QLatin1String(kWeekdays[i % 7]), day, month, year);
        cell->setLook(m_month.cellText(i), m_month.cellStyle(i), date);
    }
    // Moves focus along with the active day, so the next arrow key starts from there. If focus was
    // elsewhere, say on a button, it stays put.
    if (gridHadFocus)
        m_cells[static_cast<size_t>(m_month.activeCell())]->setFocus(Qt::OtherFocusReason);
    control<QLabel>(ids::Calendar::kMonthText)->setText(fromAnsi(m_month.monthText()));
    control<QLabel>(ids::Calendar::kDayText)->setText(fromAnsi(m_month.dayText()));
    control<QLabel>(ids::Calendar::kYearText)->setText(fromAnsi(m_month.yearText()));
}

void CalendarDialog::onCommand(int id) {
    switch (id) {
        case ids::Calendar::kPrevious:
            m_month.previousMonth();
            break;
        case ids::Calendar::kNext:
            m_month.nextMonth();
            break;
        case ids::Calendar::kToday:
            m_month.showToday();
            break;
        case ids::Calendar::kHelp:
            showHelpBox(m_services, this, QStringLiteral("HELP"));

            return;
        case ids::Calendar::kSend:
            emit dateSent(m_target, m_month.sendText());
            accept();
            return;
        case ids::Calendar::kCancel:
            reject();
            return;
        default:
            return;
    }
    refresh();
}

}  // namespace quillary
