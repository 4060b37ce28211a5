#pragma once

#include <QColor>
#include <QWidget>
#include <array>
#include <string>

#include "calendar_month.h"
#include "kit/template_dialog.h"

namespace quillary {

class CalendarGrid;
class Services;

// One day of the calendar's grid: a framed square with its two-character day. A day of the month
// takes the focus; the arrow keys, Page Up/Down, Space and Enter are passed to the dialog.
class CalendarDayCell : public QWidget {
    Q_OBJECT
public:
    struct Look {
        QColor frame;
        QColor fill;
        QColor text;
    };
    static Look lookOf(CellStyle style);

    CalendarDayCell(int index, QWidget* parent);
    // `date` is what a screen reader says for the cell ("Wednesday 29 September 1993").
    void setLook(const std::string& text, CellStyle style, const QString& date = QString());
    int index() const { return m_index; }
    CellStyle style() const { return m_style; }
    QString text() const { return m_text; }
    // As a click: asks the dialog to make this day active.
    void choose() { emit pressed(m_index); }

signals:
    void pressed(int index);
    void keyPressed(int index, int key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_index;
    QString m_text;
    CellStyle m_style = CellStyle::Empty;
};

// The calendar (template CALENDAR): opens on today's month with today active; "&Send" emits
// dateSent with the active day in stored order ("YY/MM/DD") and closes accepted; "&Cancel",
// Escape and Close send nothing. Run it with Services::runModal().
// From the keyboard the active day takes the focus in the grid: the arrow keys move it by a day
// or a week within the month, Page Up/Down show the previous/next month and Enter sends.
class CalendarDialog : public TemplateDialog {
    Q_OBJECT
public:
    // Who asked: the left record page or the filter's From date, or the right page or To date.
    static constexpr int kLeftOrFrom = 1;
    static constexpr int kRightOrTo = 0;

    static const QColor kBackground;  // light grey (192,192,192)
    static const QColor kHeader;      // yellow, behind the three header texts
    // Marks the weekday pictures, which screen readers are told are column headings.
    static constexpr const char* kHeadingProperty = "calendarHeading";

    // Today is the services' today.
    CalendarDialog(Services& services, QWidget* owner, int target);

    int target() const { return m_target; }
    const CalendarMonth& month() const { return m_month; }
    CalendarDayCell* cell(int index) const { return m_cells[static_cast<size_t>(index)]; }
    // The weekday picture above column 0 (Sunday) to 6; null outside.
    QWidget* heading(int column) const;
    CalendarGrid* grid() const { return m_grid; }

signals:
    void dateSent(int target, const std::string& storedDate);

protected:
    void onCommand(int id) override;

private:
    void refresh();
    void placeCells();
    void onCellKey(int index, int key);

    Services& m_services;
    int m_target;

    CalendarMonth m_month;
    std::array<CalendarDayCell*, CalendarMonth::kCells> m_cells{};
    CalendarGrid* m_grid = nullptr;
};

}  // namespace quillary
