#pragma once

#include <QRect>
#include <QSizeF>

class QWindow;
struct WindowFrameSettings;

// The stored window size, 1000 × 600 where none is stored.
QSizeF storedWindowSize(const WindowFrameSettings &frame);

// The size the window opens at on a screen with this available area: the stored size, or the
// default 1000 × 600 when the stored one does not fit on the screen but the default does (a
// frame saved on a larger screen that is gone).
QSize fittedWindowSize(const QSizeF &stored, const QRect &available);

// Brings the main window back in its stored size: leaves full screen, un-maximises, restores a
// minimised window, sets the size, centres it on its screen, and then runs the window set-up
// (minimum size 1000 × 600, shown). Logs "恢复窗口信息：width:<w>,height:<h>" (tag "Global").
void restoreWindowFrame(QWindow *window, const WindowFrameSettings &frame);
