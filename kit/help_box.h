#pragma once

#include <QPointer>

#include "template_dialog.h"

namespace quillary {

class Services;

// A small modal box that explains a control: cyan with black text, with two grey shadows
// along its bottom and right edges that follow it. OK or Escape closes it.
class HelpBox : public TemplateDialog {
    Q_OBJECT
public:
    static constexpr int kShadow = 10;
    static const QColor kBackground;    // cyan
    static const QColor kShadowColour;  // grey

    explicit HelpBox(const QString& templateName, QWidget* parent = nullptr);
    // The box of that id in the program's help table, which must hold it.
    explicit HelpBox(int boxId, QWidget* parent = nullptr);
    ~HelpBox() override;

    // The shadows; none on a platform that places windows itself (Wayland).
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
    explicit HelpBox(const DialogTemplate& tmpl, QWidget* parent);
    void setUpLook();

    QPointer<QWidget> m_bottom;
    QPointer<QWidget> m_right;
};

// Shows the help box of that template name modally over `owner`; nothing when there is none.
void showHelpBox(Services& services, QWidget* owner, const QString& templateName);
// The same for a box of the help table, by its id.
void showHelpBox(Services& services, QWidget* owner, int boxId);

// The dialog template of a help-table box: its caption, its texts one under the other in a
// shaded panel, each as high as it needs in the box's font, and OK. Nullptr when there is none.
const DialogTemplate* helpBoxTemplate(int boxId);

}  // namespace quillary
