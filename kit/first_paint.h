#pragma once

#include <QWidget>
#include <functional>

namespace quillary {

// Runs `work` once, right after the shown top-level `window` has been painted for the first
// time (its first exposure is answered by painting it), or after a second at the latest, for a
// window that is not exposed (started minimised). Nothing runs when the window goes first.
void runAfterFirstPaint(QWidget& window, std::function<void()> work);

}  // namespace quillary
