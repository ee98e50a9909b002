#pragma once

#include "core/channel/method_channel.h"
#include "core/event_bus/app_event_bus.h"
#include "core/http/http_client_holder.h"
#include "core/log/app_logger.h"
#include "core/secrets/secret_store.h"
#include "core/settings/preferences_store.h"
#include "core/util/registered.h"
#include "playback/global_blocs.h"
#include "playback/player_manager.h"
#include "service/music_service_hub.h"
#include "service/settings/app_settings.h"
#include "store/cache/custom_cache_manager.h"
#include "store/library_database.h"

#include <QCoroTask>
#include <QObject>

#include <memory>
#include <optional>

class LifecycleHandler;
class PlayerLyricsLink;
class MacStatusBarChannels;
class QQmlApplicationEngine;
class DownloadTaskRepository;
class QQuickWindow;
class UtilityChannel;

// The composition root: it owns every app-wide part and wires them in the start-up order.
// It is built after the Qt application object and destroyed before it, so nothing holding a
// QObject, a timer or a network manager outlives the application object. The global
// accessors (`AppSettings::instance`, `MusicServiceHub::instance`, `libraryDatabase`, ...) find
// the parts this object registered; they never create one.
//
// Members are declared in the order they are needed: they are destroyed the other way round,
// the root view first and the logger and the event bus last.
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

    AppSettings &settings() { return *m_settings; }
    MusicServiceHub &hub() { return *m_hub; }
    HttpClientHolder &httpClients() { return *m_http; }
    CustomCacheManager &caches() { return *m_caches; }
    // The library database once the start-up opened it, else null.
    LibraryDatabaseHandle *libraryDatabase() { return m_database ? &m_database->get() : nullptr; }
    QQmlApplicationEngine *engine() const { return m_engine.get(); }
    QQuickWindow *mainWindow() const;
    bool tvMode() const { return m_tvMode; }

    // The start-up steps hand over what they made.
    void createRootView();
    void createUtilityChannel();
    void adoptLibraryDatabase(std::shared_ptr<Database> db);
    void installLifecycleHandler();
    MacStatusBarChannels &createStatusBarChannels();
    void setTvMode(bool on) { m_tvMode = on; }
    void adoptGlobalBlocs(std::unique_ptr<GlobalBlocs> blocs);
    void adoptPlayerManager(std::unique_ptr<PlayerManager> player);
    PlayerManager *playerManager() const { return m_player.get(); }
    PlayerLyricsLink *lyrics() const { return m_lyrics.get(); }
    // The one download queue, made on the open library database; the background-task machine,
    // the download dialog and the downloads page share it.
    void createDownloadQueue();
    const std::shared_ptr<DownloadTaskRepository> &downloads() const { return m_downloads; }

private:
    // Destroyed last: deletes what the parts handed to deleteLater while they went (network
    // managers, replies), which no event loop would delete any more.
    struct DeferredDeletes
    {
        ~DeferredDeletes();
    } m_deferredDeletes;
    Registered<AppEventBus> m_eventBus;
    Registered<AppLogger> m_logger;
    Registered<MethodChannelRegistry> m_channels;
    Registered<PreferencesStore> m_preferences;
    Registered<SecretStore> m_secrets;
    Registered<AppSettings> m_settings;
    Registered<HttpClientHolder> m_http;
    Registered<MusicServiceHub> m_hub;
    std::unique_ptr<UtilityChannel> m_utilityChannel;
    std::optional<Registered<LibraryDatabaseHandle>> m_database;
    std::unique_ptr<LifecycleHandler> m_lifecycle;
    QObject m_connectivityContext; // bounds the connectivity listener
    std::unique_ptr<MacStatusBarChannels> m_statusBar;
    std::unique_ptr<GlobalBlocs> m_blocs;
    std::optional<CurrentInstance<GlobalBlocs>> m_blocsSlot;
    Registered<CustomCacheManager> m_caches;
    std::unique_ptr<PlayerManager> m_player;
    std::unique_ptr<PlayerLyricsLink> m_lyrics;
    std::shared_ptr<DownloadTaskRepository> m_downloads;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    bool m_tvMode = false;
    bool m_started = false;
};
