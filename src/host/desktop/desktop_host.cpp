/*
 * Owns the status-bar controller and the tray icon and ties both to the app's main window. The
 * window is fetched through the environment's callback on each use, so showing, hiding and
 * toggling do nothing while none exists. The tray works on the controller held here, which is why
 * that member is declared before it.
 */
#include "desktop_host.h"

#include <QGuiApplication>
#include <QWindow>

DesktopHost::DesktopHost(Environment env, QObject *parent)
    : QObject(parent)
    , m_env(std::move(env))
    , m_tray(m_statusBar,
          TrayFace::Actions{[this] { return mainWindowVisible(); }, [this] { showMainWindow(); },
              [this] { hideMainWindow(); },
              [this] {
                  if (m_env.quit)
                      m_env.quit();
              }})
{
    // Set before the channel opens, so a strip made by the first call already has a working app
    // button.
    m_statusBar.toggleAppWindow = [this] { toggleAppWindow(); };
    m_statusBar.setUpChannel();
    m_tray.install();
}

DesktopHost::~DesktopHost() = default;

bool DesktopHost::mainWindowVisible() const
{
    QWindow *window = m_env.mainWindow ? m_env.mainWindow() : nullptr;
    return window && window->isVisible();
}

void DesktopHost::showMainWindow()
{
    QWindow *window = m_env.mainWindow ? m_env.mainWindow() : nullptr;
    if (!window)
        return;
    if (!window->isVisible())
        window->show();
    // Clears just the minimized flag; a maximized window comes back maximized.
    if (window->windowStates().testFlag(Qt::WindowMinimized))
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    window->raise();
    window->requestActivate();
}

void DesktopHost::hideMainWindow()
{
    if (QWindow *window = m_env.mainWindow ? m_env.mainWindow() : nullptr)
        window->hide();
}

void DesktopHost::toggleAppWindow()
{
    QWindow *window = m_env.mainWindow ? m_env.mainWindow() : nullptr;
    if (!window)
        return;
    // A window that is visible but behind others is brought forward instead of hidden.
    if (window->isVisible() && window->isActive()) {
        window->hide();
        return;
    }
    showMainWindow();
}

bool DesktopHost::keepsRunningWithoutWindow() const
{
    return m_tray.isShown() || m_statusBar.statusItem() != nullptr;
}
