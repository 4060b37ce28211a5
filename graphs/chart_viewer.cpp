#include "chart_viewer.h"

#include <QApplication>
#include <QPushButton>
#include <QScopeGuard>

#include "chart_layout.h"
#include "chart_pane.h"
#include "chart_picture.h"
#include "graphs_notice.h"
#include "kit/accessible_role.h"
#include "kit/services.h"

namespace quillary {
namespace {

constexpr QSize kOuterSize{540, 440};
constexpr QSize kButtonSize{60, 24};
const QColor kLightGrey{192, 192, 192};

QPushButton* makeButton(QWidget* parent, int id, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QStringLiteral("id%1").arg(id));
    // The '&' only marks the shortcut key, so it is taken out of the name given to assistive
    // tools.
    button->setAccessibleName(QString(text).remove(QLatin1Char('&')));
    button->setFixedSize(kButtonSize);
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

QString captionFor(const QString& name) {
    return name.isEmpty() ? QStringLiteral("CHART WINDOW")
                          : QStringLiteral("CHART WINDOW - ") + name;
}

}  // namespace

ChartViewer* ChartViewer::open(Services& services, QWidget* parent) {
    auto* viewer = new ChartViewer(services, parent);
    // Placed before it is shown, so that the window manager keeps the place.
    viewer->move(0, 0);
    viewer->show();
    viewer->fitOuterSize();
    const QString name = openingChartName();
    viewer->loadPicture(name, name);
    return viewer;
}

void ChartViewer::fitOuterSize() {
    if (m_outerSizeFitted || !isVisible()) return;
    // The outer size counts the frame the window manager gives the window, known only once
    // the window is framed.
    const QSize frame = frameGeometry().size() - size();
    if (frame.isEmpty()) return;
    // Set before resize, whose resize event comes back here through event. With a frame of 2 by 30
    // the inside becomes 538 by 410.
    m_outerSizeFitted = true;
    resize(kOuterSize - frame);
}

bool ChartViewer::event(QEvent* event) {
    // The base class handles the event first, then the frame is looked at.
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
        event->type() == QEvent::Show || event->type() == QEvent::WindowActivate) {
        fitOuterSize();
    }
    return handled;
}

ChartViewer::ChartViewer(Services& services, QWidget* parent)
    : QWidget(parent, Qt::Window), m_services(services) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("CHARTS WINDOW"));
    setAccessibleRole(this, QAccessible::Window);
    QPalette background = palette();
    background.setColor(QPalette::Window, kLightGrey);
    setPalette(background);
    setAutoFillBackground(true);
    m_load = makeButton(this, kLoad, QStringLiteral("&Load"));
    m_close = makeButton(this, kClose, QStringLiteral("&Close"));
    m_pane = new ChartPane(this);
    connect(m_load, &QPushButton::clicked, this, &ChartViewer::onLoad);
    // Closed from the event loop, as a close request posted to the window.
    connect(m_close, &QPushButton::clicked, this,
            [this] { QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection); });
    resize(kOuterSize);
    layOut();
}

bool ChartViewer::loadPicture(const QString& path, const QString& shownName) {
    std::optional<QImage> picture;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        picture = loadChartPicture(path);
    }
    if (!picture) {
        m_services.show(this, chartUnreadableNotice());
        return false;
    }
    m_pane->setPicture(std::move(*picture));
    m_fileName = shownName;
    setWindowTitle(captionFor(m_fileName));
    layOut();
    return true;
}

void ChartViewer::onLoad() {
    const std::optional<QString> path =
        m_services.openFile(this, QStringLiteral("Open Chart File"), QStringLiteral("*.bmp"));
    if (!path) return;
    loadPicture(*path, *path);
}

void ChartViewer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

void ChartViewer::layOut() {
    const ChartLayout layout = layoutChart(size(), m_pane->picture().size());
    m_load->move(layout.load);
    m_close->move(layout.close);
    // Setting an unchanged geometry would cause no repaint, so that case asks for one itself.
    if (m_pane->geometry() != layout.pane) {
        m_pane->setGeometry(layout.pane);
    } else {
        m_pane->viewport()->update();
    }
    // Every layout returns to the top left corner, so resizing the window also drops the scroll
    // position.
    m_pane->scrollToOrigin();
}

}  // namespace quillary
