#include "app/application.h"

#include "app/app_main.h"
#include "app/player_lyrics_link.h"
#include "core/lifecycle/app_lifecycle.h"
#include "core/net/network_type.h"
#include "playback/server_data_notify.h"
#include "shell/mac_status_bar_channels.h"
#include "shell/utility_channel.h"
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
    // The player's queue reads and writes the store: it goes while the database is open.
    m_reports.reset();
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
    m_reports.reset();
    m_lyrics.reset();
    m_player = std::move(player);
    setPlayerManager(m_player.get());
    if (m_player)
        m_lyrics = std::make_unique<PlayerLyricsLink>(*m_player);
}

void Application::startPlayStateReports()
{
    if (!m_player || m_reports)
        return;
    m_reports = ServerDataNotify::forPlayer(*m_player);
    m_reports->init();
}

void Application::adoptGlobalBlocs(std::unique_ptr<GlobalBlocs> blocs)
{
    m_blocsSlot.reset();
    m_blocs = std::move(blocs);
    m_blocsSlot.emplace(*m_blocs);
}
