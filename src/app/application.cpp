#include "app/application.h"

#include "app/desktop_integration.h"
#include "app/player_lyrics_link.h"
#include "app/start_settings.h"
#include "core/async/detached.h"
#include "core/async/error_text.h"
#include "core/bloc/app_bloc.h"
#include "core/event_bus/app_event_bus.h"
#include "core/event_bus/warning_notice.h"
#include "core/http/http_client_holder.h"
#include "core/http/proxy_rule.h"
#include "core/http/request_record_interceptor.h"
#include "core/i18n/app_locale.h"
#include "core/lifecycle/app_lifecycle.h"
#include "core/log/app_logger.h"
#include "core/net/network_type.h"
#include "core/settings/preferences_store.h"
#include "lyrics/lyric_sources.h"
#include "pages/home/home_data_bloc.h"
#include "pages/library/genres/genre_partition_tip.h"
#include "pages/library/libraries/library_services.h"
#include "pages/login/login_services.h"
#include "playback/audio_queue_manager.h"
#include "playback/global_blocs.h"
#include "playback/mobile_data_prompt.h"
#include "playback/native_library.h"
#include "playback/next_song_precache.h"
#include "playback/play_service_bloc.h"
#include "playback/playback_setup.h"
#include "playback/player_manager.h"
#include "playback/queue_persistence.h"
#include "playback/server_data_notify.h"
#include "service/music_service_hub.h"
#include "service/settings/app_settings.h"
#include "shell/audio_handler.h"
#include "shell/background/custom_background.h"
#include "shell/hotkeys/menu_bar_controller.h"
#include "shell/hotkeys/system_hotkey_service.h"
#include "shell/list_end_tips_notifier.h"
#include "shell/login_page_switch.h"
#include "shell/mac_status_bar_channels.h"
#include "shell/mpris_service.h"
#include "shell/music_bar/music_bar_model.h"
#include "shell/qml_engine.h"
#include "shell/route_event.h"
#include "shell/router.h"
#include "shell/sidebar/sidebar.h"
#include "shell/theme.h"
#include "shell/theme/portal_color_scheme_watch.h"
#include "shell/theme/theme_colors.h"
#include "shell/theme_changed_notice.h"
#include "shell/theme_state.h"
#include "shell/utility_channel.h"
#include "shell/version_provider.h"
#include "shell/window/exit_sequence.h"
#include "shell/window/screen_saver_inhibitor.h"
#include "shell/window/window_bloc.h"
#include "shell/window_frame.h"
#include "store/background/background_task_bloc.h"
#include "store/cache/custom_cache_manager.h"
#include "store/download/download_task_repository.h"
#include "store/library_database.h"
#include "store/store_folders.h"
#include "views/background_tasks.h"
#include "views/connecting_overlay.h"
#include "views/dialog_host.h"
#include "views/download/download_services.h"
#include "views/now_playing/auto_play_prompt.h"
#include "views/playlists/playlist_actions.h"
#include "views/playlists/playlist_file_flows.h"
#include "views/songs/song_actions.h"
#include "views/toast_host.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QFileDialog>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>

#include <exception>

namespace {

const QString appTag = QStringLiteral("app");
const QString globalTag = QStringLiteral("Global");

void onTokenExpired()
{
    showWarningToast(QCoreApplication::translate("Global", "Re-logging in..."));
    logWarning(globalTag, QStringLiteral("Token过期或验证失败"));
}

// The platform's file dialogs for playlist files.
std::optional<QString> pickPlaylistFile(const PlaylistFilePick &pick)
{
    QStringList patterns;
    for (const QString &extension : pick.extensions)
        patterns << QStringLiteral("*.") + extension;
    const QString filter = patterns.join(QLatin1Char(' '));
    const QString path = pick.save
        ? QFileDialog::getSaveFileName(nullptr, pick.title, pick.suggestedName, filter)
        : QFileDialog::getOpenFileName(nullptr, pick.title, QString(), filter);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}
} // namespace

Application::DeferredDeletes::~DeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

Application::UncaughtErrorHookRelease::~UncaughtErrorHookRelease()
{
    uninstallUncaughtErrorHook();
}

Application::Application()
    : m_audioHandler(std::make_unique<AudioHandler>())
    , m_screenSaver(std::make_unique<ScreenSaverInhibitor>())
{
    m_screenSaverSlot.emplace(*m_screenSaver);
}

Application::~Application()
{
    // Member order tears the parts down. Before it, what would still reach back into them stops:
    // the store's folder look-up, the background machine's notices, a transfer in progress (its
    // part file is removed) and the suggestions' hold on the player.
    setStoreFoldersProvider({});
    if (m_backgroundTaskBloc)
        m_backgroundTaskBloc->close();
    if (m_downloads)
        m_downloads->stop();
    if (m_suggestions)
        m_suggestions->close();
}

// The start-up, in its order. A failing step is logged and the window opens all the same; the
// connecting overlay then connects to the server and, after the first connection, starts the
// playback side (`startPlaybackService`).
QCoro::Task<void> Application::start()
{
    // The first steps are not guarded: without them nothing can be logged.
    const QString language = openPreferencesAndLog();
    // Before the first QML loads, so that its texts come in the user's language.
    installAppTranslation(language);
    createRootView();

    std::exception_ptr failure;
    try {
        logDebug(appTag, QStringLiteral("初始化应用中..."));
        initNativeParts();
        co_await initHttpClients();
        m_utilityChannel = std::make_unique<UtilityChannel>();
        // No hotkey of an earlier run stays: the stored ones are registered after the first
        // frame.
        if (m_desktop)
            co_await m_desktop->hotkeyService().unregisterAll();
        logDebug(appTag, QStringLiteral("设置时间..."));
        logDebug(appTag, QStringLiteral("全局设置..."));

        logInfo(globalTag,
            QStringLiteral("当前版本：") + QStringLiteral(TONVALE_VERSION)
                + QStringLiteral("，构建次数：") + QStringLiteral(TONVALE_BUILD_NUMBER));
        co_await m_settings->loadAll();
        co_await initMusicServices();
        co_await openDatabase();
        installLifecycleHandler();
        co_await createStatusBarChannels();
        tvModeFlag()->setActive(m_settings->personalization.tvMode); // no TV devices here
        logInfo(globalTag,
            QStringLiteral("TV 模式：")
                + (tvMode() ? QStringLiteral("true") : QStringLiteral("false")));
        m_blocs = createGlobalBlocs(&m_volumeOutput, *m_settings);
        m_blocsSlot.emplace(*m_blocs);
        createPlayerManager();
        co_await initCaches();
        createDownloadQueue();
        restoreWindowFrame(mainWindow(), m_settings->windowFrame);
        if (m_windowBloc)
            m_windowBloc->readStoredFrame();
        logInfo(globalTag, QStringLiteral("应用初始化完毕"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        logError(appTag, QStringLiteral("初始化应用失败: ") + errorText(failure));
        logError(appTag, QStringLiteral("StackTrace: (not available)"));
    }

    // The root view runs whether or not the steps above failed.
    showRootView();
    createShellBlocs();
    m_started = true;
}

// The preferences file and the log, with the debug flag and the language read straight from the
// stored "other" group (the settings store is loaded later). Returns the stored language.
QString Application::openPreferencesAndLog()
{
    PreferencesStore::instance().openDefault();
    bool debugMode = false;
    QString language = QStringLiteral("system");
    try {
        const auto other = AppSettings::read<OtherSettings>(QString::fromLatin1(OtherSettings::key),
            [](const Json &json) { return OtherSettings::fromJson(json); });
        debugMode = other && other->debugMode.value_or(false);
        if (other)
            language = other->language;
    } catch (const std::exception &) {
        debugMode = false;
    }
    appLogger().init(debugMode, QStringLiteral("tn_caches"));
    installUncaughtErrorHook();
    return language;
}

void Application::initNativeParts()
{
    initMediaEngine();
    try {
        NativeLibrary::init();
    } catch (const std::exception &e) {
        // Only the renderer output, embedded lyrics and picture helpers need it.
        logError(appTag, QStringLiteral("初始化原生库失败：") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<void> Application::initHttpClients()
{
    const QString userAgent
        = buildUserAgent(QStringLiteral("Tonvale"), QStringLiteral(TONVALE_VERSION));
    QList<std::shared_ptr<HttpInterceptor>> interceptors;
    AppSettings *settings = &*m_settings;
    interceptors << std::make_shared<RequestRecordInterceptor>(
        [settings] { return settings->customApi.lyricUrl; });
    co_await m_http->init(interceptors, userAgent);
    m_http->startPeriodicRecreation(m_time->createTimer());
}

QCoro::Task<void> Application::initMusicServices()
{
    try {
        AppSettings *settings = &*m_settings;
        settings->musicServer.onChanged = [settings] { settings->saveMusicServerSettings(); };
        setMusicServiceLogger(&*m_logger);
        co_await m_hub->init(&settings->musicServer);
        m_hub->setOnTokenExpired(onTokenExpired);
        if (MusicServerSettings *servers = m_hub->settings()) {
            AppEventBus *bus = &*m_eventBus;
            servers->onHostChanged = [bus](const OnHostChangedEvent &event) { bus->fire(event); };
        }
        // Only the main client follows the proxy setting, read at each connection; the second
        // client (repeats after redirects and token refreshes) connects directly.
        m_hub->client()->setProxyFunction([settings] {
            const NetworkSettings &network = settings->network;
            return proxyRule(network.enableProxy, network.proxyAddress);
        });
    } catch (...) {
        // Whatever the hub throws (an HttpFailure is no std::exception), start-up goes on.
        logError(globalTag,
            QStringLiteral("初始化音乐服务接口失败：") + errorText(std::current_exception()));
    }
}

// The app keeps the database open until it ends; the store and the pages look it up. A database
// that cannot be opened leaves only the store out: the rest of the start-up runs.
QCoro::Task<void> Application::openDatabase()
{
    try {
        // One upgrade step asks whether the server in use is an Audio Station.
        const bool audioStation = m_hub->currentServerType() == MusicServerType::audioStation;
        std::shared_ptr<Database> database
            = co_await openLibraryDatabase(libraryDatabasePath(), audioStation);
        m_database.emplace(std::move(database));
    } catch (...) {
        logError(
            globalTag, QStringLiteral("打开数据库失败：") + errorText(std::current_exception()));
    }
}

QQuickWindow *Application::mainWindow() const
{
    if (!m_engine || m_engine->rootObjects().isEmpty())
        return nullptr;
    return qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
}

TvMode *Application::tvModeFlag()
{
    if (!m_tvModeFlag) {
        m_tvModeFlag = std::make_unique<TvMode>(nullptr);
        m_tvModeSlot.emplace(*m_tvModeFlag);
    }
    return m_tvModeFlag.get();
}

// The root view is loaded hidden first, so the window frame can be restored before it shows.
void Application::createRootView()
{
    m_theme = std::make_unique<Theme>(nullptr);
    m_themeSlot.emplace(*m_theme);
    applyAppTheme();
    tvModeFlag();
    m_router = std::make_unique<Router>(nullptr);
    m_routerSlot.emplace(*m_router);
    // A switched layout builds "/" anew (before the shell swaps its layouts).
    QObject::connect(m_tvModeFlag.get(), &TvMode::activeChanged, m_router.get(),
        [this] { m_router->resetHome(); });
    m_loginSwitch = std::make_unique<LoginPageSwitch>(nullptr);
    m_loginSwitchSlot.emplace(*m_loginSwitch);
    m_loginServices = std::make_unique<LoginServices>();
    m_loginServices->stopPlayback = [this] { stopPlaybackForLogin(); };
    m_loginServices->restartApp = [this](const std::optional<QString> &oldServerId) {
        if (m_appBloc)
            m_appBloc->add(RestartAppEvent{true, true, oldServerId});
    };
    m_loginServicesSlot.emplace(*m_loginServices);
    m_libraryServices = std::make_unique<LibraryServices>();
    m_libraryServices->backgroundTasks = [this] { return m_backgroundTaskBloc.get(); };
    m_libraryServices->stopPlayback = m_loginServices->stopPlayback;
    m_libraryServices->restartApp = m_loginServices->restartApp;
    m_libraryServices->showLogin = [this] {
        if (m_loginSwitch)
            m_loginSwitch->setShowLogin(true);
    };
    m_libraryServicesSlot.emplace(*m_libraryServices);
    m_dialogHost = std::make_unique<DialogHost>(nullptr);
    m_dialogHostSlot.emplace(*m_dialogHost);
    m_toastHost = std::make_unique<ToastHost>(nullptr);
    m_toastHostSlot.emplace(*m_toastHost);
    m_backgroundTasks = std::make_unique<BackgroundTasks>(nullptr);
    m_backgroundTasksSlot.emplace(*m_backgroundTasks);
    m_desktop = std::make_unique<DesktopIntegration>(
        DesktopIntegration::Environment{[this]() -> QWindow * { return mainWindow(); },
            [this](HotKeyAction action) { performHotkeyAction(*this, action); },
            [this] { exitApplication(); }, &*m_settings});
    m_windowBloc = std::make_unique<WindowBloc>(nullptr);
    m_windowBlocSlot.emplace(*m_windowBloc);
    // Without a status area nothing could bring a hidden window back: closing it quits.
    m_windowBloc->setQuitWithoutStatusArea(
        [] { return QSystemTrayIcon::isSystemTrayAvailable(); }, [this] { exitApplication(); });
    m_sidebar = std::make_unique<Sidebar>(nullptr);
    m_sidebarSlot.emplace(*m_sidebar);
    m_sidebar->setImportPlaylist(
        [] { runDetached(nullptr, PlaylistFileFlows::importPlaylistFile(std::nullopt)); });
    PlaylistFileFlows::setFilePicker(pickPlaylistFile);
    // With no server set up, the sidebar's entries raise the connect page: the login page.
    QObject::connect(
        m_sidebar.get(), &Sidebar::connectPageShownChanged, m_loginSwitch.get(), [this] {
            if (!m_sidebar->connectPageShown())
                return;
            m_sidebar->setConnectPageShown(false);
            m_loginSwitch->setShowLogin(true);
        });
    m_musicBar = std::make_unique<MusicBarModel>(nullptr);
    m_musicBarSlot.emplace(*m_musicBar);
    m_versionProvider = std::make_unique<VersionProvider>(nullptr);
    m_versionProviderSlot.emplace(*m_versionProvider);
    // The quote at the end of long lists: once now (nothing is asked unless sentence types
    // are chosen).
    m_listEndTips = std::make_unique<ListEndTipsNotifier>();
    m_listEndTipsSlot.emplace(*m_listEndTips);
    runDetached(nullptr, m_listEndTips->refresh());
    connectFavouriteActions();
    createExitSequence();
    m_engine = std::make_unique<QQmlApplicationEngine>();
    setUpQmlEngine(*m_engine);
    m_engine->setInitialProperties(
        {{QStringLiteral("audioHandler"),
             QVariant::fromValue(static_cast<QObject *>(m_audioHandler.get()))},
            {QStringLiteral("menuBarController"),
                QVariant::fromValue(static_cast<QObject *>(&m_desktop->menuBar()))}});
    m_engine->load(rootViewUrl());
    if (!mainWindow())
        logError(QStringLiteral("app"), QStringLiteral("root view failed to load"));
    m_windowBloc->attach(mainWindow());
    if (m_player)
        m_musicBar->attach(m_player.get());
}

// The music bar's heart, the like hotkey, the media controls and the lyric strip star the
// current song through the song actions: the server first, then the store and the current item.
void Application::connectFavouriteActions()
{
    m_musicBar->setFavouriteAction([](QStringList ids, bool starred) -> QCoro::Task<bool> {
        co_return co_await SongActions::setSongsFavourite(starred, ids);
    });
    m_audioHandler->setFavouriteSetter([](bool starred, QStringList ids) -> QCoro::Task<bool> {
        const bool accepted = co_await SongActions::setSongsFavourite(starred, ids);
        if (accepted)
            showSuccessToast(QCoreApplication::translate("SongMenu", "Operation successful"));
        co_return accepted;
    });
}

void Application::createExitSequence()
{
    ExitSequence::Environment env;
    env.closeDialog = [this] {
        if (m_dialogHost)
            m_dialogHost->close();
    };
    env.showLoading = [](const QString &text) { showLoading(text); };
    env.stopPlayer = [this]() -> QCoro::Task<void> {
        if (!m_player)
            co_return;
        if (AudioPlayer *player = m_player->currentPlayer())
            co_await player->stop();
    };
    env.stopMediaControls = [this]() -> QCoro::Task<void> { co_await m_audioHandler->stop(); };
    env.saveQueue = [this]() -> QCoro::Task<void> { co_await saveBeforeQuit(); };
    m_exit = std::make_unique<ExitSequence>(std::move(env));
    m_exitSlot.emplace(*m_exit);
}

void Application::raiseMainWindow()
{
    if (m_windowBloc && m_windowBloc->window()) {
        m_windowBloc->showAndRaise();
        return;
    }
    if (QQuickWindow *window = mainWindow()) {
        window->show();
        window->raise();
        window->requestActivate();
    }
}

void Application::installLifecycleHandler()
{
    m_lifecycle
        = std::make_unique<LifecycleHandler>([this] { runDetached(nullptr, m_http->recreate()); });
    m_lifecycle->install();
    startConnectivityListener(&m_connectivityContext);
}

QCoro::Task<void> Application::createStatusBarChannels()
{
    m_statusBar = std::make_unique<MacStatusBarChannels>(m_audioHandler.get());
    m_statusBarSlot.emplace(*m_statusBar);
    m_statusBar->registerStatusBarHandler();
    if (!m_settings->player.enableStatusBarLyric)
        co_return;
    try {
        co_await m_statusBar->showStatusItems(
            std::nullopt, double(m_settings->player.macStatusBarWidth));
    } catch (const std::exception &e) {
        // Without a host item there is nothing to show; start-up goes on.
        logWarning(QStringLiteral("MacStatusBarChannels"),
            QStringLiteral("Failed to show status items: ") + QString::fromUtf8(e.what()));
    }
}

void Application::createPlayerManager()
{
    m_player = createAppPlayerManager(*m_settings, *m_caches);
    if (m_player)
        m_playerSlot.emplace(*m_player);
    m_volumeOutput.attach(m_player.get());
    if (!m_player)
        return;
    // Its notices and the loading layer are the window's; the now-playing page is the panel.
    m_player->setViews({[](const QString &text) { showNotice(text); }, [] { dismissLoading(); },
        [this] {
            if (m_musicBar)
                m_musicBar->setNowPlayingPanelShown(true);
        }});
    m_lyrics = std::make_unique<PlayerLyricsLink>(*m_player, *m_settings, *m_eventBus);
    m_suggestions = std::make_unique<SuggestionBloc>(
        SuggestionBloc::environmentOf(m_player.get(), *m_hub, *m_settings));
    m_suggestions->attach(m_player.get());
    m_suggestionsSlot.emplace(*m_suggestions);
    // The next song is copied ahead once the proxy has served the current one.
    m_precache = std::make_unique<NextSongPrecache>(*m_player->queueManager());
    m_precache->start(*m_caches, *m_eventBus);
    // The volume follows the output in use.
    if (m_blocs) {
        VolumeBloc *volume = &m_blocs->volume();
        QObject::connect(m_player.get(), &PlayerManager::playerSwitched, m_player.get(),
            [volume](PlayerType type) { volume->add(SwitchPlayerVolumeEvent{type}); });
    }
    m_queuePersistence = std::make_unique<QueuePersistence>(*m_player, *m_settings);
    if (!m_mobileDataPrompt) {
        // The question is the window's dialog, centred; without the window the answer is no.
        m_mobileDataPrompt = std::make_unique<MobileDataPrompt>(
            [this]() -> std::shared_ptr<AsyncCompletion<QVariant>> {
                if (!m_dialogHost)
                    return nullptr;
                return m_dialogHost->show(
                    DialogContent{QStringLiteral("MobileDataPromptDialog"), {}}, true, true);
            });
    }
    m_mobileDataPromptSlot.emplace(*m_mobileDataPrompt);
    m_playService = std::make_unique<PlayServiceBloc>(m_player.get(), m_mobileDataPrompt.get());
    m_playQueue = std::make_unique<PlayQueueBloc>(m_player.get());
    m_playServiceSlot.emplace(*m_playService);
    m_playQueueSlot.emplace(*m_playQueue);
    if (m_desktop) {
        m_desktop->setPlayModeSource(
            [this] {
                return m_playService ? playServiceFields(m_playService->state()).playMode
                                     : PlayMode::all;
            },
            [this](
                PlayMode mode) { m_audioHandler->runCommand(m_audioHandler->setPlayMode(mode)); });
        m_playService->listen(m_player.get(), [this](const PlayServiceState &) {
            if (m_desktop)
                m_desktop->playModeChanged();
        });
    }
    if (m_musicBar) {
        m_musicBar->attach(m_player.get());
        m_musicBar->attachLyrics(&m_lyrics->bloc());
    }
}

void Application::exitApplication()
{
    if (m_quitting)
        return;
    if (!m_exit) {
        runDetached(nullptr, quit());
        return;
    }
    m_quitting = true;
    // A player or store that no longer answers must not keep the app open.
    QTimer::singleShot(
        ExitSequence::quitDelayMs + 3000, m_exit.get(), [] { QCoreApplication::quit(); });
    m_exit->exitApplication();
}

QCoro::Task<void> Application::quit()
{
    if (m_quitting)
        co_return;
    m_quitting = true;
    // A store that no longer answers must not keep the app open.
    QTimer::singleShot(3000, QCoreApplication::instance(), &QCoreApplication::quit);
    co_await saveBeforeQuit();
    QCoreApplication::quit();
}

QCoro::Task<void> Application::saveBeforeQuit()
{
    if (!m_queuePersistence)
        co_return;
    try {
        co_await m_settings->saveLastPlaylistNow();
    } catch (...) {
        logError(QStringLiteral("app"),
            QStringLiteral("保存播放队列失败：") + errorText(std::current_exception()));
    }
}

void Application::startPlayStateReports()
{
    if (!m_player || m_reports)
        return;
    ServerDataNotify::Options reportOptions;
    reportOptions.timers = m_time;
    reportOptions.ticker = m_time->createTimer();
    m_reports = ServerDataNotify::forPlayer(*m_player, std::move(reportOptions));
    m_reports->init();
}

QCoro::Task<void> Application::initCaches()
{
    // A background moved into the folder at start gets its blurred copy here.
    m_caches->setBlurredCopyMaker([](QString path, double blur) -> QCoro::Task<void> {
        co_await blurredBackgroundVariant(std::move(path), blur);
    });
    co_await m_caches->init();
    // The store deletes song files only inside the folders the cache manager set up.
    const CustomCacheManager *caches = &*m_caches;
    const AppSettings *settings = &*m_settings;
    setStoreFoldersProvider([caches, settings] {
        return StoreFolders{caches->musicSaveDirectory(), caches->songCacheDirectory(),
            settings->transform.lastDownloadPath};
    });
}

void Application::createDownloadQueue()
{
    DownloadEnvironment env = DownloadEnvironment::app(*m_hub, *m_settings, *m_caches, *m_eventBus);
    env.findLyric = [](SongRecord song) -> QCoro::Task<std::optional<QString>> {
        const LyricsFetch request{song};
        const FetchedLyrics found = co_await fetchLyrics(request);
        if (found.second.isEmpty())
            co_return std::nullopt;
        co_return found.second.first().lyric;
    };
    env.songDownloaded = [this](const QString &songId) {
        if (!m_player)
            return;
        const std::optional<AudioInfo> current = m_player->currentItem();
        if (current && current->id == songId)
            runDetached(nullptr, m_player->queueManager()->refreshCurrentItem());
    };
    try {
        m_downloads = std::make_shared<DownloadTaskRepository>(std::move(env));
    } catch (const std::exception &e) {
        // Without the database there is no queue; everything else goes on.
        logError(globalTag, QStringLiteral("初始化下载队列失败：") + QString::fromUtf8(e.what()));
    }
}

// The root view was made before the settings were read: it takes the stored language and theme
// now, and its frame unless it already shows.
void Application::showRootView()
{
    installAppTranslation(m_settings->other.language);
    applyAppTheme();
    if (QQuickWindow *window = mainWindow()) {
        if (!window->isVisible())
            restoreWindowFrame(window, m_settings->windowFrame);
    }
}

void Application::startAudioHandler()
{
    if (!m_player || m_mpris)
        return;
    m_audioHandler->start(*m_player);
    m_mpris = std::make_unique<MprisService>(*m_audioHandler, [this] { raiseMainWindow(); });
    m_mpris->exportOn(QDBusConnection::sessionBus());
}

void Application::createShellBlocs()
{
    // In the root view's order; the state machines that later parts of the app bring take
    // their places between these.
    MusicServiceHub *hub = &*m_hub;
    m_backgroundTaskBloc = std::make_unique<BackgroundTaskBloc>(
        std::make_shared<SyncServerDataRepository>(SyncEnvironment::app(*m_hub, *m_settings)),
        OfflineModeCheck(), [hub] { return hub->currentServerId(); }, *m_eventBus);
    // The queue takes up what an earlier run left at the first start event.
    if (m_downloads) {
        installDownloadQueue(*m_backgroundTaskBloc, m_downloads);
        m_downloadServices = std::make_unique<DownloadServices>(
            DownloadServices::app(m_downloads, [this](const BackgroundTaskEvent &event) {
                if (m_backgroundTaskBloc)
                    m_backgroundTaskBloc->add(event);
            }));
        m_downloadServicesSlot.emplace(*m_downloadServices);
    }
    m_appBloc = std::make_unique<AppBloc>();
    m_homeData = std::make_unique<HomeDataBloc>();
    m_homeDataSlot.emplace(*m_homeData);

    ConnectingOverlay::Environment env;
    env.clearHomeData = [this] {
        if (m_homeData)
            m_homeData->add(ClearHomeDataEvent{});
    };
    env.loadHomeData = [this] { loadHomeData(); };
    env.sendBackgroundTask = [this](const BackgroundTaskEvent &event) {
        if (m_backgroundTaskBloc)
            m_backgroundTaskBloc->add(event);
    };
    env.hasCurrentService = [hub] { return hub->currentService() != nullptr; };
    env.startPlaybackService = [this] { runDetached(nullptr, startPlaybackService()); };
    env.resetHostIndex = [hub] {
        if (std::shared_ptr<MusicService> service = hub->currentService())
            service->setHostIndex(0);
    };
    env.goHome = [this] {
        m_router->go(QStringLiteral("/"));
        m_loginSwitch->setShowLogin(false);
    };
    env.showLoading = [](const std::optional<QString> &message) { showLoading(message); };
    env.dismissLoading = [] { dismissLoading(); };
    env.showError = [](const QString &message) { showErrorToast(message); };
    m_connecting = std::make_unique<ConnectingOverlay>(std::move(env));
    // The tips machine's listener of the library pages.
    if (m_blocs)
        m_genreTip = std::make_unique<GenrePartitionTip>(m_blocs->userTips());

    // A first start (no server yet) opens on the login page.
    if (m_settings->musicServer.servers().empty())
        m_loginSwitch->setShowLogin(true);

    m_backgroundTaskBloc->listen(&m_shellContext, [this](const BackgroundTaskState &state) {
        // Every connect and every finished sync bring the server's playlists and their songs.
        if (std::holds_alternative<ConnectServerTaskFinished>(state)
            || std::holds_alternative<SyncServerDataTaskFinished>(state))
            runDetached(nullptr, PlaylistActions::loadPlaylists(true));
        m_backgroundTasks->setTasks(fieldsOf(state).tasks);
        m_connecting->onBackgroundTaskState(state);
        if (m_sidebar) {
            // A finished sync may have brought new playlists.
            const bool idle = fieldsOf(state).tasks.isEmpty();
            m_sidebar->setDownloadCount(fieldsOf(state).downloadCount);
            m_sidebar->refresh(idle && !m_tasksWereIdle);
            m_tasksWereIdle = idle;
        }
    });
    m_appBloc->listen(&m_shellContext, [this](const AppState &state) {
        m_connecting->onAppState(state);
        if (m_sidebar)
            m_sidebar->refresh(true);
    });

    m_routeSubscription = m_eventBus->on<RouteEvent>(
        &m_shellContext, [](const RouteEvent &) { requestHeapTrim(); });
    m_languageSubscription = m_eventBus->on<LanguageChangedEvent>(
        &m_shellContext, [this](const LanguageChangedEvent &) {
            installAppTranslation(m_settings->other.language);
            if (m_engine)
                m_engine->retranslate();
            // What the models put together themselves is read again too.
            if (m_sidebar)
                m_sidebar->model()->retranslate();
            if (m_musicBar)
                m_musicBar->retranslate();
        });
    // The colours follow the theme page's changes of primary colour and theme type.
    m_themeChangeSubscription = m_eventBus->on<ThemeChangedNotice>(&m_shellContext,
        [](const ThemeChangedNotice &notice) { applyAppThemeState(notice.state); });
    // The page frames draw the background the saved settings name now.
    m_themeSubscription = m_eventBus->on<ThemeSettingsSavedEvent>(
        &m_shellContext, [this](const ThemeSettingsSavedEvent &) {
            if (m_sidebar)
                Q_EMIT m_sidebar->inputsChanged();
        });
    // "Follow System" follows the desktop while the app runs.
    m_colorSchemeWatch = std::make_unique<PortalColorSchemeWatch>(QDBusConnection::sessionBus());
    QObject::connect(
        m_colorSchemeWatch.get(), &PortalColorSchemeWatch::changed, &m_shellContext, [this] {
            if (m_settings->theme.themeType == ThemeType::systemTheme)
                applyAppTheme();
        });
    // The store's warnings reach the toast layer.
    m_warningSubscription = m_eventBus->on<WarningNotice>(
        &m_shellContext, [](const WarningNotice &notice) { showWarningToast(notice.message); });

    if (m_desktop)
        m_desktop->startHotkeys();

    // The start events go after the first frame, so the window shows before any work.
    QQuickWindow *window = mainWindow();
    if (!window) {
        m_connecting->onFirstFrame();
        runDetached(nullptr, m_versionProvider->fetchLatest());
        if (m_desktop)
            m_desktop->registerSystemHotkeys();
        return;
    }
    QObject::connect(
        window, &QQuickWindow::frameSwapped, &m_shellContext,
        [this] {
            m_connecting->onFirstFrame();
            // Once per run; nobody waits for it.
            runDetached(nullptr, m_versionProvider->fetchLatest());
            if (m_desktop)
                m_desktop->registerSystemHotkeys();
        },
        Qt::SingleShotConnection);
}

void Application::stopPlaybackForLogin()
{
    if (!m_player)
        return;
    runDetached(nullptr, m_player->queueManager()->clear());
    if (AudioPlayer *player = m_player->currentPlayer())
        runDetached(nullptr, player->stop());
    resetPlayQueue(*m_settings);
}

void Application::loadHomeData()
{
    if (!m_homeData)
        return;
    LoadHomeDataEvent load;
    load.loadPlaylist = true;
    load.loadRecommend = true;
    m_homeData->add(load);
}

QCoro::Task<void> Application::startPlaybackService()
{
    const bool first = !m_playbackServiceRan;
    m_playbackServiceRan = true;
    loadHomeData();
    if (m_backgroundTaskBloc) {
        m_backgroundTaskBloc->add(StartDownloadAudioEvent{true});
        m_backgroundTaskBloc->add(StartServerDataSyncEvent{false, std::nullopt});
    }
    // The system media side follows the player once it is ready.
    if (!first || !m_player)
        co_return;
    const bool ready = co_await m_player->init();
    if (!ready)
        co_return;
    startAudioHandler();
    startPlayStateReports();
    co_await offerAutoPlay(
        m_player.get(), m_dialogHost.get(), m_settings->player.autoPlayOnStart, [this] {
            if (m_musicBar)
                m_musicBar->setNowPlayingPanelShown(true);
        });
}
