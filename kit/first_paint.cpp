#include "first_paint.h"

#include <QEvent>
#include <QTimer>
#include <QWindow>
#include <utility>

namespace quillary {
namespace {

constexpr int kLatestMs = 1000;

class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch(QWidget& window, std::function<void()> work)
        : QObject(&window), m_work(std::move(work)) {
        window.windowHandle()->installEventFilter(this);
        QTimer::singleShot(kLatestMs, this, &FirstPaintWatch::run);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // The window paints itself as it handles the exposure; the work is queued behind that.
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, &FirstPaintWatch::run);
        }
        return false;
    }

private:
    void run() {
        if (!m_work) return;
        const std::function<void()> work = std::exchange(m_work, nullptr);
        deleteLater();
        work();
    }

    std::function<void()> m_work;
};

}  // namespace

void runAfterFirstPaint(QWidget& window, std::function<void()> work) {
    window.winId();  // the native window, whose exposure tells of the first paint
    new FirstPaintWatch(window, std::move(work));
}

}  // namespace quillary
