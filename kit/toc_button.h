#pragma once

#include <optional>
#include <string>
#include <vector>

#include "painted_button.h"

namespace quillary {

// One column of a table-of-contents button: 8-bit text, width in pixels, and an optional colour
// of its own (the others use the button's text colour).
struct TocColumn {
    std::string text;  // at most kMaxText bytes are kept
    int width = 0;
    bool leftAligned = true;
    std::optional<QColor> colour;

    static constexpr size_t kMaxText = 50;
};

// A painted button that lists one record as columns. Its caption is its first column's text.
class TocButton : public PaintedButton {
    Q_OBJECT
public:
    explicit TocButton(QWidget* parent = nullptr);

    // Replaces the columns (none: a blank button), clears the pressed state and redraws.
    void setColumns(std::vector<TocColumn> columns);
    void clearColumns() { setColumns({}); }
    const std::vector<TocColumn>& columns() const { return m_columns; }
    bool isBlank() const { return m_columns.empty(); }

    // The first column's text; a table-of-contents button takes no caption of its own.
    QString caption() const override;
    void setCaption(const QString&) override {}

protected:
    void paintContent(QPainter& painter, const QRect& content, int x, int y) override;

private:
    std::vector<TocColumn> m_columns;
};

}  // namespace quillary
