#include "shell/window_frame.h"

#include "core/log/app_logger.h"
#include "core/settings/settings_groups.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace {

// Reals in the log are written with a fraction part: 1000 is "1000.0".
QString real(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

QSizeF storedWindowSize(const WindowFrameSettings &frame)
{
    return QSizeF(frame.width.value_or(1000.0), frame.height.value_or(600.0));
}

QSize fittedWindowSize(const QSizeF &stored, const QRect &available)
{
    const QSize size = stored.toSize();
    const QSize fallback(1000, 600);
    auto fits = [&available](QSize s) {
        return s.width() <= available.width() && s.height() <= available.height();
    };
    // On a screen smaller than even the default, the stored size is as good as any.
    if (available.isValid() && !fits(size) && fits(fallback))
        return fallback;
    return size;
}

void restoreWindowFrame(QWindow *window, const WindowFrameSettings &frame)
{
    const QSizeF size = storedWindowSize(frame);
    logInfo(QStringLiteral("Global"),
        QStringLiteral("恢复窗口信息：width:") + real(size.width()) + QStringLiteral(",height:")
            + real(size.height()));
    if (!window)
        return;
    const Qt::WindowStates states = window->windowStates();
    if (states & (Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized))
        window->setWindowStates(Qt::WindowNoState);
    QScreen *screen = window->screen();
    window->resize(fittedWindowSize(size, screen ? screen->availableGeometry() : QRect()));
    if (screen) {
        const QRect area = screen->availableGeometry();
        window->setPosition(area.center() - QPoint(window->width() / 2, window->height() / 2));
    }
    // The window set-up: the smallest size the pages are laid out for, then show.
    window->setMinimumSize(QSize(1000, 600));
    window->show();
}
