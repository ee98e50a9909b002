#include "app/app_main.h"
#include "app/application.h"
#include "app/desktop_integration.h"
#include "core/async/error_text.h"

#include "core/event_bus/app_event_bus.h"
#include "core/http/http_client_holder.h"
#include "core/http/proxy_rule.h"
#include "core/http/request_record_interceptor.h"
#include "core/i18n/app_locale.h"
#include "core/lifecycle/app_lifecycle.h"
#include "core/log/app_logger.h"
#include "core/net/network_type.h"
#include "core/settings/preferences_store.h"
#include "playback/global_blocs.h"
#include "playback/native_library.h"
#include "playback/playback_setup.h"
#include "playback/player_manager.h"
#include "service/music_service_hub.h"
#include "service/settings/app_settings.h"
#include "shell/background/custom_background.h"
#include "shell/hotkeys/system_hotkey_service.h"
#include "shell/mac_status_bar_channels.h"
#include "shell/theme/theme_colors.h"
#include "shell/theme_state.h"
#include "shell/utility_channel.h"
#include "shell/window/window_bloc.h"
#include "shell/window_frame.h"
#include "store/cache/custom_cache_manager.h"
#include "store/library_database.h"
#include "store/store_folders.h"
#include "views/toast_host.h"

#include <QCoreApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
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

} // namespace

QString buildUserAgent(const QString &name, const QString &version)
{
    return name.toLower() + QLatin1Char('/') + version + QStringLiteral(" (Macintosh)");
}

bool readDebugFlag(const QString &otherGroupText)
{
    try {
        if (otherGroupText.trimmed().isEmpty())
            return false;
        const Json decoded = parseJsonText(otherGroupText);
        if (!decoded.is_object())
            return false;
        return OtherSettings::fromJson(decoded).debugMode.value_or(false);
    } catch (const std::exception &) {
        return false; // the logger is not there yet; the settings load logs the group later
    }
}

QCoro::Task<void> globalInit(Application &app)
{
    AppSettings &settings = app.settings();
    logInfo(globalTag,
        QStringLiteral("当前版本：") + QStringLiteral(TONVALE_VERSION)
            + QStringLiteral("，构建次数：") + QStringLiteral(TONVALE_BUILD_NUMBER));

    co_await settings.loadAll();

    try {
        settings.musicServer.onChanged = [] { AppSettings::instance().saveMusicServerSettings(); };
        setMusicServiceLogger(&appLogger());
        MusicServiceHub &hub = app.hub();
        co_await hub.init(&settings.musicServer);
        hub.setOnTokenExpired(onTokenExpired);
        if (MusicServerSettings *servers = hub.settings())
            servers->onHostChanged
                = [](const OnHostChangedEvent &event) { appEventBus().fire(event); };
        // Only the main client follows the proxy setting, read at each connection; the second
        // client (repeats after redirects and token refreshes) connects directly.
        hub.client()->setProxyFunction([] {
            const NetworkSettings &network = AppSettings::instance().network;
            return proxyRule(network.enableProxy, network.proxyAddress);
        });
    } catch (...) {
        // Whatever the hub throws (an HttpFailure is no std::exception), start-up goes on.
        logError(globalTag,
            QStringLiteral("初始化音乐服务接口失败：") + errorText(std::current_exception()));
    }

    // The database's upgrade steps ask whether the server in use is an Audio Station.
    setCurrentServerIsAudioStationProvider([] {
        const MusicServiceHub *hub = CurrentInstance<MusicServiceHub>::find();
        return hub && hub->currentServerType() == MusicServerType::audioStation;
    });
    // The app keeps the database open until it ends; the store and the pages look it up. A
    // database that cannot be opened leaves only the store out: the rest of the start-up runs.
    try {
        std::shared_ptr<Database> database = co_await openLibraryDatabase(libraryDatabasePath());
        app.adoptLibraryDatabase(std::move(database));
    } catch (...) {
        logError(
            globalTag, QStringLiteral("打开数据库失败：") + errorText(std::current_exception()));
    }

    app.installLifecycleHandler();

    MacStatusBarChannels &statusBar = app.createStatusBarChannels();
    statusBar.registerStatusBarHandler();
    if (settings.player.enableStatusBarLyric) {
        try {
            co_await statusBar.showStatusItems(
                std::nullopt, double(settings.player.macStatusBarWidth));
        } catch (const std::exception &e) {
            // Without a host item there is nothing to show; start-up goes on.
            logWarning(QStringLiteral("MacStatusBarChannels"),
                QStringLiteral("Failed to show status items: ") + QString::fromUtf8(e.what()));
        }
    }

    app.setTvMode(settings.personalization.tvMode); // no TV devices on this platform
    logInfo(globalTag,
        QStringLiteral("TV 模式：")
            + (app.tvMode() ? QStringLiteral("true") : QStringLiteral("false")));

    app.adoptGlobalBlocs(createGlobalBlocs(&app.volumeOutput()));
    app.adoptPlayerManager(createAppPlayerManager());

    // A background moved into the folder at start gets its blurred copy here.
    app.caches().setBlurredCopyMaker([](QString path, double blur) -> QCoro::Task<void> {
        co_await blurredBackgroundVariant(std::move(path), blur);
    });
    co_await app.caches().init();
    // The store deletes song files only inside the folders the cache manager set up.
    setStoreFoldersProvider([] {
        const CustomCacheManager &caches = CustomCacheManager::instance();
        return StoreFolders{caches.musicSaveDirectory(), caches.songCacheDirectory(),
            AppSettings::instance().transform.lastDownloadPath};
    });

    try {
        app.createDownloadQueue();
    } catch (const std::exception &e) {
        // Without the database there is no queue; everything else goes on.
        logError(globalTag, QStringLiteral("初始化下载队列失败：") + QString::fromUtf8(e.what()));
    }

    restoreWindowFrame(app.mainWindow(), settings.windowFrame);
    if (WindowBloc *windowBloc = app.windowBloc())
        windowBloc->readStoredFrame();

    logInfo(globalTag, QStringLiteral("应用初始化完毕"));
}

QCoro::Task<void> appMainAsync(Application &app)
{
    // The first steps are not guarded: without them nothing can be logged.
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

    // Before the first QML loads, so that its texts come in the user's language.
    installAppTranslation(language);
    app.createRootView();

    std::exception_ptr failure;
    try {
        logDebug(appTag, QStringLiteral("初始化应用中..."));
        initMediaEngine();
        try {
            NativeLibrary::init();
        } catch (const std::exception &e) {
            // Only the renderer output, embedded lyrics and picture helpers need it.
            logError(appTag, QStringLiteral("初始化原生库失败：") + QString::fromUtf8(e.what()));
        }
        const QString version = QStringLiteral(TONVALE_VERSION);
        const QString userAgent = buildUserAgent(QStringLiteral("Tonvale"), version);
        QList<std::shared_ptr<HttpInterceptor>> interceptors;
        interceptors << std::make_shared<RequestRecordInterceptor>(
            [] { return AppSettings::instance().customApi.lyricUrl; });
        co_await app.httpClients().init(interceptors, userAgent);
        app.httpClients().startPeriodicRecreation();
        app.createUtilityChannel();
        // No hotkey of an earlier run stays: the stored ones are registered after the first
        // frame.
        if (DesktopIntegration *desktop = app.desktop())
            co_await desktop->hotkeyService().unregisterAll();
        logDebug(appTag, QStringLiteral("设置时间..."));
        logDebug(appTag, QStringLiteral("全局设置..."));
        co_await globalInit(app);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        logError(appTag, QStringLiteral("初始化应用失败: ") + errorText(failure));
        logError(appTag, QStringLiteral("StackTrace: (not available)"));
    }

    // The root view runs whether or not the block above failed.
    AppSettings &settings = app.settings();
    installAppTranslation(settings.other.language);
    // The root view was made before the settings were read: it takes the stored theme now.
    applyAppTheme();
    if (QQuickWindow *window = app.mainWindow()) {
        if (!window->isVisible())
            restoreWindowFrame(window, settings.windowFrame);
    }

    // The connecting overlay starts the playback side after the first server connection.
    app.createShellBlocs();
}
