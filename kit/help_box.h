#pragma once

#include "template_dialog.h"

#include <QPointer>

namespace quillary {

// A small modal box that explains a control: cyan with black text, with two grey shadows
// along its bottom and right edges that follow it. OK or Escape closes it.
class HelpBox : public TemplateDialog {
    Q_OBJECT
public:
    static constexpr int kShadow = 10;
    static const QColor kBackground;  // cyan
    static const QColor kShadowColour;  // grey

    explicit HelpBox(const QString& templateName, QWidget* parent = nullptr);
    ~HelpBox() override;

    QWidget* bottomShadow() const { return m_bottom; }
    QWidget* rightShadow() const { return m_right; }
    // Places the shadows by the box's current frame.
    void placeShadows();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool event(QEvent* event) override;

private:
    QPointer<QWidget> m_bottom;
    QPointer<QWidget> m_right;
};

// Shows the help box of that template name modally over `owner`; nothing when there is none.
void showHelpBox(QWidget* owner, const QString& templateName);

}  // namespace quillary
