#pragma once

#include <QSizeF>

class QWindow;
struct WindowFrameSettings;

// The stored window size, 1000 × 600 where none is stored.
QSizeF storedWindowSize(const WindowFrameSettings &frame);

// Brings the main window back in its stored size: leaves full screen, un-maximises, restores a
// minimised window, sets the size, centres it on its screen, and then runs the window set-up
// (minimum size 1000 × 600, shown). Logs "恢复窗口信息：width:<w>,height:<h>" (tag "Global").
void restoreWindowFrame(QWindow *window, const WindowFrameSettings &frame);
