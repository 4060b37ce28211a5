#pragma once

#include <QColor>
#include <QWidget>
#include <array>
#include <string>

#include "calendar_month.h"
#include "kit/template_dialog.h"

namespace quillary {

// One day of the calendar's grid: a framed square with its two-character day.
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
    void setLook(const std::string& text, CellStyle style);
    int index() const { return m_index; }
    CellStyle style() const { return m_style; }
    QString text() const { return m_text; }

signals:
    void pressed(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int m_index;
    QString m_text;
    CellStyle m_style = CellStyle::Empty;
};

// The calendar (template CALENDAR): opens on today's month with today active; "&Send" emits
// dateSent with the active day in stored order ("YY/MM/DD") and closes accepted; "&Cancel",
// Escape and Close send nothing. Run it with services().runModal(dialog).
class CalendarDialog : public TemplateDialog {
    Q_OBJECT
public:
    // Who asked: the left record page or the filter's From date, or the right page or To date.
    static constexpr int kLeftOrFrom = 1;
    static constexpr int kRightOrTo = 0;

    static const QColor kBackground;  // light grey (192,192,192)
    static const QColor kHeader;      // yellow, behind the three header texts

    CalendarDialog(QWidget* owner, int target);

    int target() const { return m_target; }
    const CalendarMonth& month() const { return m_month; }
    CalendarDayCell* cell(int index) const { return m_cells[static_cast<size_t>(index)]; }

signals:
    void dateSent(int target, const std::string& storedDate);

protected:
    void onCommand(int id) override;

private:
    void refresh();
    void placeCells();

    int m_target;
    CalendarMonth m_month;
    std::array<CalendarDayCell*, CalendarMonth::kCells> m_cells{};
};

}  // namespace quillary
