/*
 * Joins the desktop's key input to the running app: it picks a system hotkey back end, builds the
 * window's menu bar and carries out pressed hotkeys. The constructor makes the back end, the menu
 * bar and the shortcuts settings; `startHotkeys` later adds the state machine and hands it to the
 * latter two, and only then can `registerSystemHotkeys` have an effect. A press comes back as a
 * state of that machine and goes through `m_env.perform`. `performHotkeyAction` maps an action to
 * the player, window or router.
 */
#include "app/desktop_integration.h"

#include "app/application.h"
#include "playback/global_blocs.h"
#include "shell/audio_handler.h"
#include "shell/router.h"

#include "core/util/utils.h"
#include "service/settings/app_settings.h"
#include "shell/hotkeys/hotkey_bloc.h"
#include "shell/hotkeys/hotkey_settings.h"
#include "shell/hotkeys/menu_bar_controller.h"
#include "shell/hotkeys/x11_hotkey_service.h"
#include "shell/music_bar/music_bar_model.h"
#include "shell/window/window_bloc.h"
#include "views/toast_host.h"

#include <QQuickWindow>
#include <QWindow>

namespace {

// The function-local static is built on first use, and returning it by reference lets the setter
// below replace what later constructions read.
std::function<std::unique_ptr<SystemHotkeyService>()> &hotkeyServiceFactory()
{
    static std::function<std::unique_ptr<SystemHotkeyService>()> factory;
    return factory;
}

std::unique_ptr<SystemHotkeyService> platformHotkeyService()
{
    // An installed factory wins outright: its result is returned as it is, with no fallback to the
    // choices below.
    if (hotkeyServiceFactory())
        return hotkeyServiceFactory()();
    if (std::unique_ptr<X11HotkeyService> x11 = X11HotkeyService::create())
        return x11;
    return std::make_unique<UnavailableHotkeyService>();
}

} // namespace

DesktopIntegration::DesktopIntegration(Environment env)
    : m_env(std::move(env))
    , m_service(platformHotkeyService())
{
    MenuBarController::Environment menu;
    // The menu's callbacks look up the members at call time, so the menu can exist before
    // `setPlayModeSource` runs; until then it reads `PlayMode::all` and a switch does nothing.
    menu.playMode = [this] { return m_playMode ? m_playMode() : PlayMode::all; };
    menu.switchPlayMode = [this](PlayMode mode) {
        if (m_switchPlayMode)
            m_switchPlayMode(mode);
    };
    menu.openUrl = [](const QUrl &url) { CommonUtil::openLink(url.toString()); };
    menu.quit = [this] {
        if (m_env.quit)
            m_env.quit();
    };
    m_menuBar = std::make_unique<MenuBarController>(std::move(menu));
    m_settings = std::make_unique<HotkeySettings>(nullptr);
    HotkeySettings::currentSlot() = m_settings.get();
}

// Defaulted here, where the types the header only forward-declares are complete. Members go in
// reverse order: the listener's context first, then the settings and the menu bar, then the state
// machine they point to, and last the service it uses.
DesktopIntegration::~DesktopIntegration() = default;

void setSystemHotkeyServiceFactory(std::function<std::unique_ptr<SystemHotkeyService>()> make)
{
    hotkeyServiceFactory() = std::move(make);
}

void DesktopIntegration::startHotkeys()
{
    // A second call keeps the existing state machine, to which the menu bar and the settings hold
    // raw pointers.
    if (m_hotkeys)
        return;
    HotkeyBloc::Environment env;
    env.service = m_service.get();
    // The callbacks dereference this pointer unchecked, so it must be non-null and outlive the
    // state machine.
    AppSettings *settings = m_env.settings;
    env.storedActions = [settings] {
        const std::vector<HotKeyAction> &stored = settings->desktop.systemHotkeyActions;
        return QList<HotKeyAction>(stored.begin(), stored.end());
    };
    env.saveActions = [settings](const QList<HotKeyAction> &actions) {
        settings->desktop.systemHotkeyActions.assign(actions.begin(), actions.end());
        settings->saveDesktopSettings();
    };
    env.reportFailure = [](const QString &message) { showErrorToast(message); };
    m_hotkeys = std::make_unique<HotkeyBloc>(std::move(env));
    m_menuBar->setHotkeyBloc(m_hotkeys.get());
    m_settings->setBloc(m_hotkeys.get());
    m_hotkeys->listen(&m_context, [this](const HotkeyState &state) {
        // Other states of the machine pass through here too; only a press triggers an action.
        if (const auto *pressed = std::get_if<HotkeyPressed>(&state)) {
            if (m_env.perform)
                m_env.perform(pressed->lastAction);
        }
    });
}

void DesktopIntegration::registerSystemHotkeys()
{
    if (m_hotkeys)
        m_hotkeys->add(RegisterSystemHotkeyEvent{});
}

void DesktopIntegration::setPlayModeSource(
    std::function<PlayMode()> current, std::function<void(PlayMode)> switchMode)
{
    m_playMode = std::move(current);
    m_switchPlayMode = std::move(switchMode);
    // Refreshed after both members are set, since the menu reads the mode through them.
    m_menuBar->refreshPlayMode();
}

void DesktopIntegration::playModeChanged()
{
    m_menuBar->refreshPlayMode();
}

void performHotkeyAction(Application &app, HotKeyAction action)
{
    AudioHandler &audio = app.audioHandler();
    switch (action) {
    case HotKeyAction::playOrPause:
        audio.runCommand(audio.click());
        break;
    case HotKeyAction::next:
        audio.runCommand(audio.skipToNext());
        break;
    case HotKeyAction::previous:
        audio.runCommand(audio.skipToPrevious());
        break;
    case HotKeyAction::volumeUp:
    // Both volume keys share one event whose flag gives the direction: `volumeUp` passes true,
    // `volumeDown` false, with no explicit level.
    case HotKeyAction::volumeDown:
        if (GlobalBlocs *blocs = app.globalBlocs())
            blocs->volume().add(
                ChangePlayerVolumeEvent{std::nullopt, action == HotKeyAction::volumeUp});
        break;
    case HotKeyAction::likeOrDislike:
        audio.runCommand(audio.toggleStarred());
        break;
    case HotKeyAction::closeWindow:
        // Closing keeps the program running; the window comes back from the tray or strip.
        if (QWindow *window = app.mainWindow())
            window->close();
        break;
    case HotKeyAction::popPage:
        if (Router *router = app.router())
            router->pop();
        break;
    case HotKeyAction::pushSearchPage:
        if (Router *router = app.router())
            router->push(QStringLiteral("/search/"));
        break;
    case HotKeyAction::miniMode:
        // One key toggles: it restores a mini window and shrinks a normal one.
        if (WindowBloc *window = app.windowBloc()) {
            if (window->isMini())
                window->restoreWindow();
            else
                window->enterMiniWindow();
        }
        break;
    case HotKeyAction::pushPlayingPage:
        // On the desktop the now-playing page is the panel over the shell.
        if (MusicBarModel *bar = app.musicBar())
            bar->setNowPlayingPanelShown(true);
        break;
    case HotKeyAction::none:
        break;
    }
}
