#pragma once

#include "status_bar_lyrics_controller.h"
#include "tray_face.h"

#include <QObject>

#include <functional>

class QWindow;

// The program's place on the Linux desktop: the status item (lyric strip and tray icon) with its
// end of the status-bar channel, and what it does to the main window. Made before the app
// starts, so the channel is open before the app's first "showStatusItems".
class DesktopHost : public QObject
{
    Q_OBJECT
public:
    struct Environment
    {
        std::function<QWindow *()> mainWindow;
        // The app's own way out (saves the play queue first).
        std::function<void()> quit;
    };

    explicit DesktopHost(Environment env, QObject *parent = nullptr);
    ~DesktopHost() override;

    StatusBarLyricsController &statusBar() { return m_statusBar; }
    TrayFace &tray() { return m_tray; }

    // The strip's app button: hides the window while the program is in front, else shows,
    // raises and focuses it.
    void toggleAppWindow();
    void showMainWindow();
    void hideMainWindow();
    bool mainWindowVisible() const;
    // Closing the last window keeps the program running while something can bring the window
    // back (the tray icon or the strip).
    bool keepsRunningWithoutWindow() const;

private:
    Environment m_env;
    StatusBarLyricsController m_statusBar;
    TrayFace m_tray;
};
