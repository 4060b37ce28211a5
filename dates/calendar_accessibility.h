#pragma once

#include <QObject>

namespace quillary {

class CalendarDialog;

// The calendar's day cells seen as one table by screen readers: rows are weeks, columns
// weekdays, and the weekday pictures its column headings. The grid is no widget of its own (the
// cells stay where the dialog places them); this object stands for it in the accessibility tree.
class CalendarGrid : public QObject {
    Q_OBJECT
public:
    explicit CalendarGrid(CalendarDialog* dialog);
    CalendarDialog* dialog() const { return m_dialog; }

private:
    CalendarDialog* m_dialog;
};

// Lets screen readers see `dialog` as above: the dialog, its grid, the day cells and the weekday
// headings. Called once the dialog's controls are built.
void installCalendarAccessibility(CalendarDialog* dialog);

}  // namespace quillary
