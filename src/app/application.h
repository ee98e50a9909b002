#pragma once

#include "app/player_volume_output.h"
#include "core/channel/method_channel.h"
#include "core/event_bus/app_event_bus.h"
#include "core/http/http_client_holder.h"
#include "core/log/app_logger.h"
#include "core/secrets/secret_store.h"
#include "core/settings/preferences_store.h"
#include "core/util/heap_trimmer.h"
#include "core/util/registered.h"
#include "core/util/time_source.h"
#include "playback/global_blocs.h"
#include "playback/playback_info_notifier.h"
#include "playback/player_manager.h"
#include "playback/suggestion_bloc.h"
#include "service/music_service_hub.h"
#include "service/settings/app_settings.h"
#include "shell/tv_mode.h"
#include "store/cache/custom_cache_manager.h"
#include "store/library_database.h"

#include <QCoroTask>
#include <QObject>

#include <memory>
#include <optional>

class AudioHandler;
class LifecycleHandler;
class MprisService;
class MobileDataPrompt;
class PlayQueueBloc;
class PlayServiceBloc;
class QueuePersistence;
class PlayerLyricsLink;
class ServerDataNotify;
class MacStatusBarChannels;
class NextSongPrecache;
class QQmlApplicationEngine;
class ScreenSaverInhibitor;
class DownloadTaskRepository;
struct DownloadServices;
class AppBloc;
class HomeDataBloc;
class ListEndTipsNotifier;
class BackgroundTaskBloc;
class BackgroundTasks;
class ConnectingOverlay;
class DialogHost;
class Router;
class LoginPageSwitch;
struct LoginServices;
struct LibraryServices;
class Theme;
class ToastHost;
class QQuickWindow;
class UtilityChannel;
class DesktopIntegration;
class WindowBloc;
class Sidebar;
class MusicBarModel;
class ExitSequence;
class GenrePartitionTip;
class PortalColorSchemeWatch;
class VersionProvider;

// The composition root: it owns every app-wide part and wires them in the start-up order.
// It is built after the Qt application object and destroyed before it, so nothing holding a
// QObject, a timer or a network manager outlives the application object. The global
// accessors (`AppSettings::instance`, `MusicServiceHub::instance`, `libraryDatabase`, ...) find
// the parts this object registered; they never create one.
//
// Member order is the teardown order: members are destroyed the other way round, the root
// view first and the logger and the event bus last.
class Application
{
public:
    Application();
    ~Application();
    Application(const Application &) = delete;
    Application &operator=(const Application &) = delete;

    // The start-up steps in their fixed order, then the root view; a failing step is logged
    // and the window opens all the same. Done once the root view runs.
    QCoro::Task<void> start();
    // True once `start` has finished (successfully or not).
    bool isStarted() const { return m_started; }
    // Quits the event loop after `saveBeforeQuit`; a save that hangs does not keep the app
    // from quitting.
    QCoro::Task<void> quit();
    // The user's Quit (menu bar, tray): the exit sequence, which closes the dialog, shows
    // "Exiting app...", stops the player and the media controls, writes the play queue and
    // quits; a step that hangs does not keep the app from quitting.
    void exitApplication();
    // The forced save of the last play queue: no change is lost at quit.
    QCoro::Task<void> saveBeforeQuit();

    AppSettings &settings() { return *m_settings; }
    MusicServiceHub &hub() { return *m_hub; }
    HttpClientHolder &httpClients() { return *m_http; }
    CustomCacheManager &caches() { return *m_caches; }
    // The library database once the start-up opened it, else null.
    LibraryDatabaseHandle *libraryDatabase() { return m_database ? &m_database->get() : nullptr; }
    QQmlApplicationEngine *engine() const { return m_engine.get(); }
    QQuickWindow *mainWindow() const;
    // The window modes of the main window; made with the root view.
    WindowBloc *windowBloc() const { return m_windowBloc.get(); }
    Sidebar *sidebar() const { return m_sidebar.get(); }
    MusicBarModel *musicBar() const { return m_musicBar.get(); }
    // The user's way out: stops playback, writes the play queue, quits.
    ExitSequence *exitSequence() const { return m_exit.get(); }
    // The version check of this run; made with the root view.
    VersionProvider *versionProvider() const { return m_versionProvider.get(); }
    // Shows the main window again (a second launch, the media controls, the tray).
    void raiseMainWindow();
    bool tvMode() const { return m_tvModeFlag && m_tvModeFlag->active(); }
    // The TV-layout flag the shell and the routes read (switched at run time by the connect
    // page).
    TvMode *tvModeFlag();

    // The volume and tips machines; made once the settings are loaded.
    GlobalBlocs *globalBlocs() const { return m_blocs.get(); }
    PlayerManager *playerManager() const { return m_player.get(); }
    BackgroundTaskBloc *backgroundTaskBloc() const { return m_backgroundTaskBloc.get(); }
    HomeDataBloc *homeDataBloc() const { return m_homeData.get(); }
    ListEndTipsNotifier *listEndTips() const { return m_listEndTips.get(); }
    AppBloc *appBloc() const { return m_appBloc.get(); }
    ConnectingOverlay *connectingOverlay() const { return m_connecting.get(); }
    DialogHost *dialogHost() const { return m_dialogHost.get(); }
    ToastHost *toastHost() const { return m_toastHost.get(); }
    Router *router() const { return m_router.get(); }
    LoginPageSwitch *loginSwitch() const { return m_loginSwitch.get(); }
    PlayerLyricsLink *lyrics() const { return m_lyrics.get(); }
    SuggestionBloc *suggestions() const { return m_suggestions.get(); }
    // The one download queue, made on the open library database; the background-task machine,
    // the download dialog and the downloads page share it.
    const std::shared_ptr<DownloadTaskRepository> &downloads() const { return m_downloads; }
    NextSongPrecache *precache() const { return m_precache.get(); }
    // The system media side: it exists from the start (the window title binds to it) and
    // follows the player once the player's init has run.
    AudioHandler &audioHandler() { return *m_audioHandler; }
    // Exported on the session bus once the player is ready (none there: the app runs on
    // without them).
    MprisService *mediaControls() const { return m_mpris.get(); }
    // Made with the player manager.
    PlayServiceBloc *playServiceBloc() const { return m_playService.get(); }
    PlayQueueBloc *playQueueBloc() const { return m_playQueue.get(); }
    MobileDataPrompt *mobileDataPrompt() const { return m_mobileDataPrompt.get(); }
    // The plays are reported to their servers once the player has its back ends.
    ServerDataNotify *playStateReports() const { return m_reports.get(); }
    // Hotkeys and the menu bar; made with the root view.
    DesktopIntegration *desktop() const { return m_desktop.get(); }

private:
    // The start-up steps, in the order `start` runs them.
    QString openPreferencesAndLog();
    void createRootView();
    void connectFavouriteActions();
    void createExitSequence();
    void initNativeParts();
    QCoro::Task<void> initHttpClients();
    QCoro::Task<void> initMusicServices();
    QCoro::Task<void> openDatabase();
    void installLifecycleHandler();
    QCoro::Task<void> createStatusBarChannels();
    void createPlayerManager();
    QCoro::Task<void> initCaches();
    void createDownloadQueue();
    void showRootView();
    // The app-wide state machines of the root view and the connecting overlay; they start
    // after the window's first frame.
    void createShellBlocs();
    // Run by the connecting overlay after a server connection: connects, syncs, downloads;
    // on its first run also readies the player side.
    QCoro::Task<void> startPlaybackService();
    // Starts the handler on the player and exports the media controls on the session bus.
    void startAudioHandler();
    void startPlayStateReports();
    // The playlists and every section of the home page, unless sections still load.
    void loadHomeData();
    // Opening the login page (and a login to another server) empties the queue and stops.
    void stopPlaybackForLogin();

    // Destroyed last: deletes what the parts handed to deleteLater while they went (network
    // managers, replies), which no event loop would delete any more.
    struct DeferredDeletes
    {
        ~DeferredDeletes();
    } m_deferredDeletes;
    Registered<AppEventBus> m_eventBus;
    Registered<HeapTrimmer> m_heapTrimmer;
    Registered<AppLogger> m_logger;
    Registered<MethodChannelRegistry> m_channels;
    Registered<PreferencesStore> m_preferences;
    Registered<SecretStore> m_secrets;
    Registered<AppSettings> m_settings;
    // The clock and the timers of the parts that wait, handed to each.
    std::shared_ptr<TimeSource> m_time = TimeSource::system();
    Registered<HttpClientHolder> m_http;
    Registered<MusicServiceHub> m_hub{m_time};
    std::unique_ptr<AudioHandler> m_audioHandler;
    std::unique_ptr<UtilityChannel> m_utilityChannel;
    std::unique_ptr<LifecycleHandler> m_lifecycle;
    QObject m_connectivityContext; // bounds the connectivity listener
    PlayerVolumeOutput m_volumeOutput;
    std::unique_ptr<GlobalBlocs> m_blocs;
    std::optional<CurrentInstance<GlobalBlocs>> m_blocsSlot;
    Registered<CustomCacheManager> m_caches;
    // Before the player: the local player reports its audio outputs here from its start.
    Registered<PlaybackInfoNotifier> m_playbackInfo{nullptr};
    // What the root view's QML reads; they outlive the engine.
    std::unique_ptr<Theme> m_theme;
    std::optional<CurrentInstance<Theme>> m_themeSlot;
    std::unique_ptr<Router> m_router;
    std::optional<CurrentInstance<Router>> m_routerSlot;
    std::unique_ptr<LoginPageSwitch> m_loginSwitch;
    std::optional<CurrentInstance<LoginPageSwitch>> m_loginSwitchSlot;
    std::unique_ptr<LoginServices> m_loginServices;
    std::optional<CurrentInstance<LoginServices>> m_loginServicesSlot;
    std::unique_ptr<LibraryServices> m_libraryServices;
    std::optional<CurrentInstance<LibraryServices>> m_libraryServicesSlot;
    std::unique_ptr<DialogHost> m_dialogHost;
    std::optional<CurrentInstance<DialogHost>> m_dialogHostSlot;
    std::unique_ptr<ToastHost> m_toastHost;
    std::optional<CurrentInstance<ToastHost>> m_toastHostSlot;
    std::unique_ptr<Sidebar> m_sidebar;
    std::optional<CurrentInstance<Sidebar>> m_sidebarSlot;
    std::unique_ptr<ExitSequence> m_exit;
    std::unique_ptr<VersionProvider> m_versionProvider;
    std::optional<CurrentInstance<VersionProvider>> m_versionProviderSlot;
    std::optional<CurrentInstance<ExitSequence>> m_exitSlot;
    std::unique_ptr<BackgroundTasks> m_backgroundTasks;
    std::optional<CurrentInstance<BackgroundTasks>> m_backgroundTasksSlot;
    std::unique_ptr<GenrePartitionTip> m_genreTip;
    EventSubscription m_languageSubscription;
    EventSubscription m_routeSubscription; // a page built: its freed memory goes back
    EventSubscription m_themeSubscription;
    EventSubscription m_themeChangeSubscription;
    std::unique_ptr<PortalColorSchemeWatch> m_colorSchemeWatch; // the desktop's dark or light
    EventSubscription m_warningSubscription;
    QObject m_shellContext; // bounds the listeners of the shell's state machines
    bool m_playbackServiceRan = false;
    bool m_tasksWereIdle = true;
    std::unique_ptr<TvMode> m_tvModeFlag;
    std::optional<CurrentInstance<TvMode>> m_tvModeSlot;
    bool m_started = false;
    bool m_quitting = false;

    // From here on, each part goes before the ones above it that it uses: the database after
    // everything that reads or writes the store, the player after what follows it.
    // Qt's messages go back to the handler the start found once the database thread is joined.
    struct UncaughtErrorHookRelease
    {
        ~UncaughtErrorHookRelease();
    } m_errorHookRelease;
    std::unique_ptr<MacStatusBarChannels> m_statusBar;
    std::optional<CurrentInstance<MacStatusBarChannels>> m_statusBarSlot;
    // The database thread is joined here, on this thread, before the parts its jobs log to.
    std::optional<Registered<LibraryDatabaseHandle>> m_database;
    std::unique_ptr<PlayerManager> m_player;
    std::optional<CurrentInstance<PlayerManager>> m_playerSlot;
    std::unique_ptr<QueuePersistence> m_queuePersistence;
    std::unique_ptr<MobileDataPrompt> m_mobileDataPrompt;
    std::optional<CurrentInstance<MobileDataPrompt>> m_mobileDataPromptSlot;
    std::unique_ptr<PlayServiceBloc> m_playService;
    std::unique_ptr<PlayQueueBloc> m_playQueue;
    std::optional<CurrentInstance<PlayServiceBloc>> m_playServiceSlot;
    std::optional<CurrentInstance<PlayQueueBloc>> m_playQueueSlot;
    std::unique_ptr<PlayerLyricsLink> m_lyrics;
    // The similar and hot songs of the song that plays, and music roaming; follows the player.
    std::unique_ptr<SuggestionBloc> m_suggestions;
    std::optional<CurrentInstance<SuggestionBloc>> m_suggestionsSlot;
    std::unique_ptr<ServerDataNotify> m_reports;
    std::unique_ptr<NextSongPrecache> m_precache;
    std::shared_ptr<DownloadTaskRepository> m_downloads;
    std::unique_ptr<BackgroundTaskBloc> m_backgroundTaskBloc;
    // What the download dialog and the downloads page reach: the queue and the machine above.
    std::unique_ptr<DownloadServices> m_downloadServices;
    std::optional<CurrentInstance<DownloadServices>> m_downloadServicesSlot;
    std::unique_ptr<AppBloc> m_appBloc;
    std::unique_ptr<ListEndTipsNotifier> m_listEndTips;
    std::optional<CurrentInstance<ListEndTipsNotifier>> m_listEndTipsSlot;
    std::unique_ptr<HomeDataBloc> m_homeData;
    std::optional<CurrentInstance<HomeDataBloc>> m_homeDataSlot;
    std::unique_ptr<ConnectingOverlay> m_connecting;
    std::unique_ptr<MprisService> m_mpris;
    // They let go of the window and the player as they go.
    std::unique_ptr<WindowBloc> m_windowBloc;
    std::optional<CurrentInstance<WindowBloc>> m_windowBlocSlot;
    std::unique_ptr<MusicBarModel> m_musicBar;
    std::optional<CurrentInstance<MusicBarModel>> m_musicBarSlot;
    // Keeps the display awake while the now-playing views ask for it.
    std::unique_ptr<ScreenSaverInhibitor> m_screenSaver;
    std::optional<CurrentInstance<ScreenSaverInhibitor>> m_screenSaverSlot;
    std::unique_ptr<DesktopIntegration> m_desktop;
    // Goes first: the root view.
    std::unique_ptr<QQmlApplicationEngine> m_engine;
};
