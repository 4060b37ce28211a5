#include "help_box.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPalette>
#include <QWindow>
#include <map>
#include <memory>

#include "core/font_faces.h"
#include "help_table.h"
#include "services.h"
#include "shaded_panel.h"

namespace quillary {

const QColor HelpBox::kBackground(0, 255, 255);
const QColor HelpBox::kShadowColour(128, 128, 128);

namespace {

// A window of its own beside the box, transient for it so that the window manager keeps it
// stacked with the box rather than under the window the box belongs to.
QWidget* makeShadow(QWidget* box) {
    auto* w = new QWidget(box, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                                   Qt::WindowTransparentForInput);
    w->setObjectName(QStringLiteral("HelpBoxShadow"));
    w->setAttribute(Qt::WA_ShowWithoutActivating);
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, HelpBox::kShadowColour);
    w->setPalette(p);
    w->setEnabled(false);
    return w;
}

const DialogTemplate& tableBox(int boxId) {
    const DialogTemplate* tmpl = helpBoxTemplate(boxId);
    if (!tmpl) qFatal("the help table has no box %d", boxId);
    return *tmpl;
}

}  // namespace

HelpBox::HelpBox(const QString& templateName, QWidget* parent)
    : TemplateDialog(templateName, parent) {
    setUpLook();
}

HelpBox::HelpBox(int boxId, QWidget* parent) : HelpBox(tableBox(boxId), parent) {}

HelpBox::HelpBox(const DialogTemplate& tmpl, QWidget* parent) : TemplateDialog(tmpl, parent) {
    setUpLook();
}

void HelpBox::setUpLook() {
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, kBackground);
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);
    for (ShadedPanel* panel : findChildren<ShadedPanel*>()) panel->setFillColour(kBackground);
    for (QLabel* label : findChildren<QLabel*>()) {
        label->setAutoFillBackground(false);
        label->setWordWrap(true);
        QPalette lp = label->palette();
        lp.setColor(QPalette::WindowText, Qt::black);
        label->setPalette(lp);
    }
    // A Wayland compositor places every window itself and draws its own shadows: windows of
    // ours would land wherever it puts them, so there the box has none.
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        m_bottom = makeShadow(this);
        m_right = makeShadow(this);
    }
}

HelpBox::~HelpBox() {
    delete m_bottom;
    delete m_right;
}

void HelpBox::placeShadows() {
    if (!m_bottom || !m_right) return;
    // The native window knows the frame the window manager has drawn by now; the widget's copy
    // may still be the one from before the window was framed.
    const QRect box = windowHandle() ? windowHandle()->frameGeometry() : frameGeometry();
    // Bottom: from 10 pixels right of the left edge to 10 beyond the right edge.
    m_bottom->setGeometry(box.left() + kShadow, box.bottom() + 1, box.width(), kShadow);
    // Right: from 10 pixels below the top edge to 10 below the bottom edge.
    m_right->setGeometry(box.right() + 1, box.top() + kShadow, kShadow, box.height());
}

void HelpBox::showEvent(QShowEvent* event) {
    TemplateDialog::showEvent(event);
    if (!m_bottom || !m_right) return;
    placeShadows();
    m_bottom->show();
    m_right->show();
}

void HelpBox::hideEvent(QHideEvent* event) {
    if (m_bottom) m_bottom->hide();
    if (m_right) m_right->hide();
    TemplateDialog::hideEvent(event);
}

void HelpBox::moveEvent(QMoveEvent* event) {
    TemplateDialog::moveEvent(event);
    placeShadows();
}

bool HelpBox::event(QEvent* event) {
    // Whenever the box becomes active (shown, or the application comes back) the shadows are
    // shown anew: a window manager stacks a newly shown window on top, where a raise alone may
    // leave it under the window the box belongs to.
    if (event->type() == QEvent::WindowActivate && isVisible() && m_bottom && m_right) {
        placeShadows();
        for (QWidget* shadow : {m_bottom.data(), m_right.data()}) {
            shadow->hide();
            shadow->show();
        }
    }
    return TemplateDialog::event(event);
}

namespace {

void runHelpBox(Services& services, HelpBox& box, QWidget* owner) {
    services.runModal(box);
    // A window manager may leave no window active when a box over a dialog closes (its shadows
    // were the last windows above that dialog), and then no key works until a click: the window
    // it explains takes the activation back, and with it its own focus.
    if (QWidget* window = owner ? owner->window() : nullptr; window && window->isVisible()) {
        window->activateWindow();
    }
}

}  // namespace

void showHelpBox(Services& services, QWidget* owner, const QString& templateName) {
    if (!findDialogTemplate(templateName)) return;
    HelpBox box(templateName, owner);
    runHelpBox(services, box, owner);
}

void showHelpBox(Services& services, QWidget* owner, int boxId) {
    if (!helpBoxTemplate(boxId)) return;
    HelpBox box(boxId, owner);
    runHelpBox(services, box, owner);
}

const DialogTemplate* helpBoxTemplate(int boxId) {
    static std::map<int, std::unique_ptr<DialogTemplate>> made;
    if (auto it = made.find(boxId); it != made.end()) return it->second.get();
    const HelpBoxText* text = HelpTable::program().box(boxId);
    if (!text) return nullptr;

    // In dialog units.
    constexpr int kWidth = 230;
    constexpr int kMargin = 6;
    constexpr int kTextLeft = 12;
    constexpr int kTextWidth = kWidth - 2 * kTextLeft;
    constexpr int kGap = 4;
    constexpr int kOkWidth = 36;
    constexpr int kOkHeight = 16;
    const QString family = QStringLiteral("MS Sans Serif");
    constexpr int kPoints = 8;

    // Measured in the font the box's widgets will have.
    QFont font(faceFor(family));
    font.setPointSize(kPoints);
    font = font.resolve(QApplication::font());
    const QFontMetrics metrics(font);
    const DialogUnits units(font);
    const int lineUnitsPixels = units.y(8);  // pixels of 8 vertical units
    auto rect = [](int x, int y, int w, int h) { return QJsonArray{x, y, w, h}; };

    QJsonArray controls;
    controls.append(QJsonObject{});  // the panel, sized below
    int y = kMargin + 5;
    for (const QString& paragraph : text->texts) {
        const int pixels = metrics
                               .boundingRect(QRect(0, 0, units.x(kTextWidth), 100000),
                                             Qt::AlignLeft | Qt::TextWordWrap, paragraph)
                               .height();
        const int height = (pixels * 8 + lineUnitsPixels - 1) / lineUnitsPixels + 1;
        controls.append(
            QJsonObject{{QStringLiteral("kind"), QStringLiteral("text")},
                        {QStringLiteral("text"), paragraph},
                        {QStringLiteral("rect"), rect(kTextLeft, y, kTextWidth, height)},
                        {QStringLiteral("flags"), QJsonArray{QStringLiteral("wrap")}}});
        y += height + kGap;
    }
    const int panelBottom = y - kGap + 5;
    controls[0] = QJsonObject{{QStringLiteral("kind"), QStringLiteral("shade")},
                              {QStringLiteral("rect"), rect(kMargin, kMargin, kWidth - 2 * kMargin,
                                                            panelBottom - kMargin)}};
    const int okTop = panelBottom + 6;
    controls.append(QJsonObject{
        {QStringLiteral("id"), 1},
        {QStringLiteral("kind"), QStringLiteral("bitmap")},
        {QStringLiteral("text"), QStringLiteral("&OK")},
        {QStringLiteral("rect"), rect((kWidth - kOkWidth) / 2, okTop, kOkWidth, kOkHeight)},
        {QStringLiteral("flags"), QJsonArray{QStringLiteral("default")}}});
    const QJsonObject box{{QStringLiteral("name"), QStringLiteral("HELP_BOX_%1").arg(boxId)},
                          {QStringLiteral("caption"), text->caption},
                          {QStringLiteral("size"), QJsonArray{kWidth, okTop + kOkHeight + 6}},
                          {QStringLiteral("font"), QJsonArray{family, kPoints}},
                          {QStringLiteral("controls"), controls}};
    auto parsed = parseDialogTemplate(QJsonDocument(box).toJson(QJsonDocument::Compact));
    if (!parsed) qFatal("help box %d cannot be laid out", boxId);
    auto& slot = made[boxId];
    slot = std::make_unique<DialogTemplate>(std::move(*parsed));
    return slot.get();
}

}  // namespace quillary
