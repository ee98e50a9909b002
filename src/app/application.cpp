#include "app/application.h"

#include "app/app_main.h"
#include "app/player_lyrics_link.h"
#include "core/lifecycle/app_lifecycle.h"
#include "core/net/network_type.h"
#include "lyrics/lyric_sources.h"
#include "playback/audio_queue_manager.h"
#include "shell/mac_status_bar_channels.h"
#include "shell/utility_channel.h"
#include "store/download/download_task_repository.h"
#include "store/store_folders.h"

#include <QCoreApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QUrl>

Application::DeferredDeletes::~DeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

Application::Application() = default;

Application::~Application()
{
    // What other parts call back into goes first, while those parts still exist.
    setStoreFoldersProvider({});
    setCurrentServerIsAudioStationProvider({});
    m_engine.reset();
    m_downloads.reset();
    // The player's queue reads and writes the store: it goes while the database is open.
    m_lyrics.reset();
    if (playerManager() == ::playerManager())
        setPlayerManager(nullptr);
    m_player.reset();
    if (macStatusBarChannels() == m_statusBar.get())
        setMacStatusBarChannels(nullptr);
    // The database thread is joined here, on this thread, before the parts its jobs log to.
    m_database.reset();
}

QCoro::Task<void> Application::start()
{
    co_await appMainAsync(*this);
    m_started = true;
}

QQuickWindow *Application::mainWindow() const
{
    if (!m_engine || m_engine->rootObjects().isEmpty())
        return nullptr;
    return qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
}

// The root view is loaded hidden first, so the window frame can be restored before it shows.
void Application::createRootView()
{
    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_engine->load(QUrl(QStringLiteral("qrc:/Tonvale/shell/qml/Main.qml")));
    if (!mainWindow())
        logError(QStringLiteral("app"), QStringLiteral("root view failed to load"));
}

void Application::createUtilityChannel()
{
    m_utilityChannel = std::make_unique<UtilityChannel>();
}

void Application::adoptLibraryDatabase(std::shared_ptr<Database> db)
{
    m_database.reset();
    m_database.emplace(std::move(db));
}

void Application::installLifecycleHandler()
{
    m_lifecycle = std::make_unique<LifecycleHandler>([this] { m_http->recreate(); });
    m_lifecycle->install();
    startConnectivityListener(&m_connectivityContext);
}

MacStatusBarChannels &Application::createStatusBarChannels()
{
    m_statusBar = std::make_unique<MacStatusBarChannels>();
    setMacStatusBarChannels(m_statusBar.get());
    return *m_statusBar;
}

void Application::adoptPlayerManager(std::unique_ptr<PlayerManager> player)
{
    m_lyrics.reset();
    m_player = std::move(player);
    setPlayerManager(m_player.get());
    if (m_player)
        m_lyrics = std::make_unique<PlayerLyricsLink>(*m_player);
}

void Application::adoptGlobalBlocs(std::unique_ptr<GlobalBlocs> blocs)
{
    m_blocsSlot.reset();
    m_blocs = std::move(blocs);
    m_blocsSlot.emplace(*m_blocs);
}

void Application::createDownloadQueue()
{
    DownloadEnvironment env = DownloadEnvironment::app();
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
            m_player->queueManager()->refreshCurrentItem();
    };
    m_downloads = std::make_shared<DownloadTaskRepository>(std::move(env));
}
