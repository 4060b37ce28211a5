#pragma once

#include <QColor>
#include <QWidget>

namespace quillary {

// A recessed panel or titled group frame, filled with the colour its window gives it.
class ShadedPanel : public QWidget {
    Q_OBJECT
public:
    explicit ShadedPanel(const QString& title = QString(), QWidget* parent = nullptr);

    // The colour of a panel whose window gives it none: a dialog's.
    static QColor defaultFill() { return QColor(192, 192, 192); }

    void setFillColour(const QColor& colour);
    QColor fillColour() const { return m_fill; }
    QString title() const { return m_title; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    QColor m_fill = defaultFill();
};

}  // namespace quillary
