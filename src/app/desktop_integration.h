#pragma once

#include "service/model/enums.h"

#include <QObject>

#include <functional>
#include <memory>

class AppSettings;
class HotkeyBloc;
class HotkeySettings;
class MenuBarController;
class SystemHotkeyService;
class QWindow;

// The app's key input on the desktop: the system hotkeys (X11 grabs where the desktop is X11),
// the hotkey state machine, the window's menu bar, and the listener that performs each pressed
// action.
class DesktopIntegration
{
public:
    struct Environment
    {
        std::function<QWindow *()> mainWindow;
        // Runs the action on the playback side, the window or the pages.
        std::function<void(HotKeyAction)> perform;
        std::function<void()> quit;
        // Where the stored hotkeys are read and saved.
        AppSettings *settings = nullptr;
    };

    explicit DesktopIntegration(Environment env);
    ~DesktopIntegration();

    MenuBarController &menuBar() { return *m_menuBar; }
    HotkeyBloc *hotkeys() const { return m_hotkeys.get(); }
    SystemHotkeyService &hotkeyService() { return *m_service; }

    // Once the settings are loaded: the state machine starts from the stored hotkeys.
    void startHotkeys();
    // After the window's first frame: registers the stored system hotkeys.
    void registerSystemHotkeys();
    // The menu bar follows the queue's play mode.
    void setPlayModeSource(
        std::function<PlayMode()> current, std::function<void(PlayMode)> switchMode);
    void playModeChanged();

private:
    Environment m_env;
    std::unique_ptr<SystemHotkeyService> m_service;
    std::unique_ptr<HotkeyBloc> m_hotkeys;
    std::unique_ptr<MenuBarController> m_menuBar;
    std::unique_ptr<HotkeySettings> m_settings; // the shortcuts page's view of the hotkeys
    std::function<PlayMode()> m_playMode;
    std::function<void(PlayMode)> m_switchPlayMode;
    QObject m_context;
};

// The system hotkeys of the next DesktopIntegration come from `make` instead of the platform
// (tests); an empty function brings back the platform's.
void setSystemHotkeyServiceFactory(std::function<std::unique_ptr<SystemHotkeyService>()> make);

class Application;
// What a pressed hotkey action does in the running app.
void performHotkeyAction(Application &app, HotKeyAction action);
