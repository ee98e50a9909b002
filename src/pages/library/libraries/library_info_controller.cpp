/*
 * Backs the page of a single library: it turns the stored configuration into display texts and
 * carries out the user's changes. config() looks the server up by m_serverId at each call, so
 * readers see the present settings. Setters edit that configuration in place, call saveSettings()
 * and emit changed(). Longer work runs as coroutines, which copy the id and hold a QPointer
 * because the page or the server list can change during a wait. Playback, restart and login are
 * reached through LibraryServices, and background work through events to the task bloc, both of
 * which may be absent.
 */
#include "pages/library/libraries/library_info_controller.h"

#include "core/async/error_text.h"
#include "core/log/app_logger.h"
#include "pages/library/libraries/library_list_controller.h"
#include "pages/library/libraries/library_services.h"
#include "service/config/music_server_settings.h"
#include "service/model/results.h"
#include "service/music_service.h"
#include "service/music_service_hub.h"
#include "service/settings/app_settings.h"
#include "shell/sidebar/sidebar.h"
#include "store/background/background_task_bloc.h"
#include "store/music_service_ext.h"
#include "store/tables/server_data.h"
#include "views/dialog_host.h"
#include "views/toast_host.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

const QString kTag = QStringLiteral("LibraryInfoPage");

QString text(const char *source)
{
    return QCoreApplication::translate("LibraryInfoPage", source);
}

LibraryServices *services()
{
    return CurrentInstance<LibraryServices>::find();
}

// Null when the services are not registered or carry no backgroundTasks callback; callers must
// check.
BackgroundTaskBloc *taskBloc()
{
    LibraryServices *s = services();
    return s && s->backgroundTasks ? s->backgroundTasks() : nullptr;
}

// Without a task bloc the event is dropped silently.
void sendTask(const BackgroundTaskEvent &event)
{
    if (BackgroundTaskBloc *bloc = taskBloc())
        bloc->add(event);
}

// Reads info.scanStatus.count. {"scanStatus": {"count": 1234}} gives 1234, while a missing key, a
// string "1234" or a fraction gives nothing. The type is tested at each level because the JSON
// library throws when a value is read as the wrong type.
std::optional<qint64> storedSongCount(const ServerConfig &config)
{
    if (!config.info || !config.info->is_object())
        return std::nullopt;
    const auto status = config.info->find("scanStatus");
    if (status == config.info->end() || !status->is_object())
        return std::nullopt;
    const auto count = status->find("count");
    if (count == status->end() || !count->is_number_integer())
        return std::nullopt;
    return count->get<qint64>();
}

// An empty version string is returned as it is; header() treats it like a missing one.
std::optional<QString> storedVersion(const ServerConfig &config)
{
    if (!config.info || !config.info->is_object())
        return std::nullopt;
    const auto version = config.info->find("serverVersion");
    if (version == config.info->end() || !version->is_string())
        return std::nullopt;
    return QString::fromStdString(version->get<std::string>());
}

} // namespace

// With an empty id config() returns null, so the texts show their fallbacks until setServerId() is
// called.
LibraryInfoController::LibraryInfoController(QObject *parent)
    : LibraryInfoController(QString(), nullptr, parent)
{
}

// A null settings pointer means the hub's settings, looked up at each use. The subscriptions make
// the page reread its values when a task changes or the settings are saved.
LibraryInfoController::LibraryInfoController(
    const QString &serverId, MusicServerSettings *settings, QObject *parent)
    : QObject(parent)
    , m_serverId(serverId)
    , m_settings(settings)
{
    watchTasks();
    if (AppEventBus *bus = CurrentInstance<AppEventBus>::find())
        m_saved = bus->on<MusicServerSettingsSavedEvent>(
            this, [this](const MusicServerSettingsSavedEvent &) { Q_EMIT changed(); });
}

LibraryInfoController::~LibraryInfoController() = default;

void LibraryInfoController::watchTasks()
{
    if (BackgroundTaskBloc *bloc = taskBloc())
        m_tasks = bloc->listen(this, [this](const BackgroundTaskState &) { Q_EMIT changed(); });
}

void LibraryInfoController::setServerId(const QString &id)
{
    if (id == m_serverId)
        return;
    m_serverId = id;
    Q_EMIT changed();
}

// Settings handed to the constructor take precedence over the hub's.
MusicServerSettings *LibraryInfoController::settings() const
{
    if (m_settings)
        return m_settings;
    const MusicServiceHub *hub = CurrentInstance<MusicServiceHub>::find();
    return hub ? hub->settings() : nullptr;
}

// The pointer leads into the settings' own list of servers, so edits through it change the stored
// configuration. Look it up again after a wait, since a server may have been removed in between.
ServerConfig *LibraryInfoController::config() const
{
    MusicServerSettings *s = settings();
    return s && !m_serverId.isEmpty() ? s->server(m_serverId) : nullptr;
}

// Call this after editing the configuration: the edit itself only changes memory, and onChanged is
// how the settings' owner learns of it.
void LibraryInfoController::saveSettings()
{
    if (MusicServerSettings *s = settings(); s && s->onChanged)
        s->onChanged();
}

// A nickname that is set and not empty comes first, then the name of the server kind, and
// "Library" when there is no configuration.
QString LibraryInfoController::title() const
{
    const ServerConfig *c = config();
    if (!c)
        return text(QT_TRANSLATE_NOOP("LibraryInfoPage", "Library"));
    if (c->nickname && !c->nickname->isEmpty())
        return *c->nickname;
    return LibraryListController::kindName(static_cast<int>(c->serverType));
}

// Kind and version fall back separately, so a library without a configuration reads "Unknown
// Unknown" and one without a stored version reads its kind followed by "Unknown".
QString LibraryInfoController::header() const
{
    const ServerConfig *c = config();
    const QString kind
        = c ? LibraryListController::kindName(static_cast<int>(c->serverType)) : QString();
    const std::optional<QString> version = c ? storedVersion(*c) : std::nullopt;
    return (kind.isEmpty() ? text(QT_TRANSLATE_NOOP("LibraryInfoPage", "Unknown")) : kind)
        + QLatin1Char(' ')
        + (version && !version->isEmpty() ? *version
                                          : text(QT_TRANSLATE_NOOP("LibraryInfoPage", "Unknown")));
}

// A total fetched by loadTotals() wins over the count stored with the configuration: with 120
// fetched and 100 stored the text is "120".
QString LibraryInfoController::songCount() const
{
    const ServerConfig *c = config();
    if (m_songs)
        return countText(m_songs);
    return countText(c ? storedSongCount(*c) : std::nullopt);
}

QString LibraryInfoController::countText(const std::optional<qint64> &count)
{
    // Only a missing count is unknown; a count of 0 is shown as "0".
    return count ? QString::number(*count) : text(QT_TRANSLATE_NOOP("LibraryInfoPage", "Unknown"));
}

// Asks for the four totals one after another. Each request has its own try block, so one that
// fails leaves its figure as it was and the next still runs. After each reply the page is checked
// before a member is written, because it may have closed during the wait.
QCoro::Task<void> LibraryInfoController::loadTotals(std::shared_ptr<MusicService> service)
{
    const QPointer<LibraryInfoController> self(this);
    // One item per request: only the totals matter.
    try {
        SongListQuery songs;
        songs.size = 1;
        const auto total = (co_await service->songList(songs)).total;
        if (!self)
            co_return;
        // A reply without a total does not erase the figure known so far.
        if (total)
            m_songs = total;
    } catch (...) {
    }
    try {
        AlbumListQuery albums;
        albums.size = 1;
        const auto total = (co_await service->albums(albums)).total;
        if (!self)
            co_return;
        if (total)
            m_albums = total;
    } catch (...) {
    }
    try {
        ArtistListQuery artists;
        artists.size = 1;
        const auto total = (co_await service->artists(artists)).total;
        if (!self)
            co_return;
        if (total)
            m_artists = total;
    } catch (...) {
    }
    try {
        const auto total = (co_await service->playlists(1)).total;
        if (!self)
            co_return;
        if (total)
            m_playlists = total;
    } catch (...) {
        logError(kTag, QStringLiteral("获取歌单数量失败"));
    }
}

QString LibraryInfoController::username() const
{
    const ServerConfig *c = config();
    const ServerCredential *credential = c ? c->currentCredential() : nullptr;
    return credential && !credential->username.isEmpty()
        ? credential->username
        : text(QT_TRANSLATE_NOOP("LibraryInfoPage", "Unknown"));
}

// For display: a missing or empty nickname reads "Not Set". alias() gives the bare value instead.
QString LibraryInfoController::nickname() const
{
    const ServerConfig *c = config();
    return c && c->nickname && !c->nickname->isEmpty()
        ? *c->nickname
        : text(QT_TRANSLATE_NOOP("LibraryInfoPage", "Not Set"));
}

// Empty when no nickname is stored, so the "Not Set" placeholder cannot end up saved as a name.
QString LibraryInfoController::alias() const
{
    const ServerConfig *c = config();
    return c && c->nickname ? *c->nickname : QString();
}

// The address comes from the configuration's live service, so it is unknown until one has been
// created.
QString LibraryInfoController::baseUrl() const
{
    const ServerConfig *c = config();
    if (!c || !c->service)
        return text(QT_TRANSLATE_NOOP("LibraryInfoPage", "Unknown"));
    const QString url = c->service->baseUrl();
    return url.isEmpty() ? text(QT_TRANSLATE_NOOP("LibraryInfoPage", "Unknown")) : url;
}

// The id is tested first so that a page without a library never counts as the current one.
bool LibraryInfoController::isCurrent() const
{
    const MusicServerSettings *s = settings();
    return s && !m_serverId.isEmpty() && s->currentServerId == m_serverId;
}

bool LibraryInfoController::directMode() const
{
    const ServerConfig *c = config();
    return c && c->directMode;
}

// A library in direct mode does not offer syncing, and neither does one that is not current.
bool LibraryInfoController::syncRowShown() const
{
    if (!isCurrent())
        return false;
    const ServerConfig *c = config();
    return !c || !c->directMode;
}

// Decided by the task type alone: a single loadingData task in the bloc's state is enough.
bool LibraryInfoController::syncing() const
{
    const BackgroundTaskBloc *bloc = taskBloc();
    if (!bloc)
        return false;
    for (const BackgroundTask &task : fieldsOf(bloc->state()).tasks)
        if (task.type == BackgroundTaskType::loadingData)
            return true;
    return false;
}

// Builds the choices shown for the library section. Servers other than Plex get a first entry with
// an invalid key that stands for no section, which shifts the real ones by one: two sections give
// three choices, and the first section sits at index 1. On Plex the indexes match the stored list.
// Missing, unreadable or empty section data gives no choices at all.
QVariantList LibraryInfoController::sections() const
{
    QVariantList choices;
    const ServerConfig *c = config();
    if (!c || !c->sections)
        return choices;
    QList<MSSection> list;
    try {
        list = MSSection::listFromJson(*c->sections);
    } catch (const std::exception &) {
        return choices;
    }
    if (list.isEmpty())
        return choices;
    if (c->serverType != MusicServerType::plex)
        choices << QVariantMap{{QStringLiteral("key"), QVariant()},
            {QStringLiteral("title"), text(QT_TRANSLATE_NOOP("LibraryInfoPage", "All Sections"))}};
    for (const MSSection &section : list)
        choices << QVariantMap{{QStringLiteral("key"), section.key},
            {QStringLiteral("title"),
                section.title.isEmpty() ? text(QT_TRANSLATE_NOOP("LibraryInfoPage", "All Sections"))
                                        : section.title}};
    return choices;
}

// The index refers to the list from sections(), extra entry included. A stored key that matches
// nothing falls back to 0 where that entry exists and to -1 on Plex.
int LibraryInfoController::sectionIndex() const
{
    const ServerConfig *c = config();
    const QVariantList choices = sections();
    for (qsizetype i = 0; i < choices.size(); ++i) {
        const QVariant key = choices[i].toMap().value(QStringLiteral("key"));
        // The extra entry has an invalid key and must be skipped here, since it would otherwise
        // compare as an empty string.
        if (c && c->selectedSectionKey && key.isValid() && key.toString() == *c->selectedSectionKey)
            return int(i);
    }
    // The no-section choice (or nothing chosen on Plex).
    return c && c->serverType != MusicServerType::plex && !choices.isEmpty() ? 0 : -1;
}

// Connects if needed, then asks for the server information and the totals. A failed login skips
// both requests, but the end of the load is still reported.
QCoro::Task<void> LibraryInfoController::load()
{
    ServerConfig *c = config();
    if (!c || !c->service)
        co_return;
    // A shared copy keeps the service alive through the waits, even if the configuration is
    // removed meanwhile.
    std::shared_ptr<MusicService> service = c->service;
    const QPointer<LibraryInfoController> self(this);
    // A counter and not a flag, because loads can overlap: with two running, the first to end
    // brings it from 2 to 1 and the page still counts as loading.
    ++m_loads;
    Q_EMIT changed();
    bool loggedIn = true;
    try {
        if (!service->loggedIn())
            co_await service->connect();
    } catch (...) {
        logError(kTag, QStringLiteral("登录失败：") + errorText(std::current_exception()));
        loggedIn = false;
    }
    if (loggedIn && self) {
        try {
            co_await service->serverInfo();
        } catch (...) {
            // The figures keep what they had.
        }
        // Subsonic servers report their song total with the server information only.
        if (self && service->serverType() != MusicServerType::subsonic)
            co_await loadTotals(service);
    }
    if (!self)
        co_return;
    --m_loads;
    Q_EMIT changed();
}

// Starts load() without waiting for it; the page learns of the progress through changed().
void LibraryInfoController::refresh()
{
    QCoro::connect(load(), this, [] {});
}

// One button for both directions: a running sync is cancelled, otherwise a new one starts for this
// library's configuration.
void LibraryInfoController::toggleSync()
{
    if (syncing()) {
        const MusicServiceHub *hub = CurrentInstance<MusicServiceHub>::find();
        sendTask(CancelServerDataSyncEvent{hub ? hub->currentServerId() : std::nullopt});
        return;
    }
    if (ServerConfig *c = config())
        sendTask(StartServerDataSyncEvent{true, *c});
}

// Leaving direct mode on the current library offers a sync. Turning it on, or turning off what was
// off already, asks nothing.
void LibraryInfoController::setDirectMode(bool on)
{
    ServerConfig *c = config();
    // Read before the new value is written, or the change from on to off could not be recognised
    // below.
    const bool wasOn = c && c->directMode;
    if (c)
        c->directMode = on;
    saveSettings();
    Q_EMIT changed();
    if (!c || !isCurrent())
        return;
    // The sidebar's entries depend on the current library's direct mode.
    if (Sidebar *sidebar = CurrentInstance<Sidebar>::find())
        sidebar->refresh();
    if (on || !wasOn)
        return;
    DialogHost *host = CurrentInstance<DialogHost>::find();
    if (!host)
        return;
    const QString id = m_serverId;
    const ConfirmDialog prompt{DialogType::info, text(QT_TRANSLATE_NOOP("LibraryInfoPage", "Tips")),
        text(QT_TRANSLATE_NOOP("LibraryInfoPage", "Need to sync data now?")),
        text(QT_TRANSLATE_NOOP("LibraryInfoPage", "Confirm")),
        text(QT_TRANSLATE_NOOP("LibraryInfoPage", "Cancel"))};
    QCoro::connect(confirm(*host, prompt), this, [this, id](ConfirmOutcome outcome) {
        if (!outcome.confirmed)
            return;
        // The page may show another library by the time the dialog is answered, so the sync starts
        // only if the id is still the one the question was about.
        if (ServerConfig *now = config(); now && now->id == id)
            sendTask(StartServerDataSyncEvent{true, *now});
    });
}

// Stores the chosen section, reloads the figures and, for the current library only, stops
// playback, syncs if the store is empty and offers the way home. An index outside the choices
// changes nothing.
QCoro::Task<void> LibraryInfoController::changeSection(int index)
{
    ServerConfig *c = config();
    const QVariantList choices = sections();
    if (!c || index < 0 || index >= choices.size())
        co_return;
    const QVariant key = choices[index].toMap().value(QStringLiteral("key"));
    // The extra entry's invalid key clears the selection. On a non-Plex server index 0 therefore
    // stores no section, while index 1 stores the key of the first one.
    c->selectedSectionKey
        = key.isValid() && !key.isNull() ? std::optional(key.toString()) : std::nullopt;
    saveSettings();
    Q_EMIT changed();
    refresh();
    // Only the current library's queue belongs to the section: another library's change
    // leaves playback alone.
    if (!isCurrent())
        co_return;
    if (LibraryServices *s = services(); s && s->stopPlayback)
        s->stopPlayback();
    const QPointer<LibraryInfoController> self(this);
    if (!c->directMode && c->service) {
        // Only a section the store holds nothing of is synced: an earlier visit filled it.
        MusicServerSettings *s = settings();
        const QString id = m_serverId;
        QList<ListFilter> filters{ListFilter{FilterType::serverId, id}};
        // Without a selected section the lookup covers the whole server.
        if (c->selectedSectionKey)
            filters << ListFilter{FilterType::sectionId, *c->selectedSectionKey};
        // Starts as true so that a failed read leads to a sync, just as an empty store does.
        bool empty = true;
        try {
            QCoro::Task<PagedResult<SongRecord>> stored
                = MusicServiceExt::songs(c->service, 1, filters);
            empty = (co_await std::move(stored)).items.isEmpty();
        } catch (...) {
            logError(
                kTag, QStringLiteral("读取分区歌曲失败：") + errorText(std::current_exception()));
        }
        // Read again: the list of servers may have changed meanwhile.
        ServerConfig *now = s ? s->server(id) : nullptr;
        // The user may have switched libraries during the read; a sync then no longer concerns the
        // current server and is left out.
        if (empty && now && s->currentServerId == id)
            sendTask(StartServerDataSyncEvent{true, *now});
    }
    DialogHost *host = CurrentInstance<DialogHost>::find();
    if (!host)
        co_return;
    // The dialog and the task are named: g++ 12 destroys the temporaries of a co_await
    // expression twice.
    ConfirmDialog prompt{DialogType::info, text(QT_TRANSLATE_NOOP("LibraryInfoPage", "Tips")),
        text(QT_TRANSLATE_NOOP("LibraryInfoPage", "Do you want to return to the homepage?")),
        text(QT_TRANSLATE_NOOP("LibraryInfoPage", "Confirm")),
        text(QT_TRANSLATE_NOOP("LibraryInfoPage", "Cancel"))};
    QCoro::Task<ConfirmOutcome> asking = confirm(*host, std::move(prompt));
    const ConfirmOutcome outcome = co_await std::move(asking);
    // The lines since the first wait use only locals; the signal is the first step that needs the
    // page itself.
    if (outcome.confirmed && self)
        Q_EMIT homeRequested();
}

void LibraryInfoController::chooseSection(int index)
{
    QCoro::connect(changeSection(index), this, [] {});
}

// Makes this library the current one, then stops playback before the app restarts on the new
// server.
void LibraryInfoController::useLibrary()
{
    MusicServerSettings *s = settings();
    if (!s)
        return;
    // Read before it is overwritten, because the restart is told which server was left.
    const std::optional<QString> previous = s->currentServerId;
    if (s->server(m_serverId)) {
        s->currentServerId = m_serverId;
        saveSettings();
    }
    // The leading :: is needed: the new variable has the same name and would hide the function in
    // its own initialiser.
    if (LibraryServices *services = ::services()) {
        if (services->stopPlayback)
            services->stopPlayback();
        if (services->restartApp)
            services->restartApp(previous);
    }
    Q_EMIT changed();
}

// Deletes in a fixed order: stop the work, delete the data, remove the configuration, then move
// the app on. After the first wait only locals are used, so the deletion completes even if the
// page closes. Returns false when the server is unknown or its data could not be deleted.
QCoro::Task<bool> LibraryInfoController::deleteLibrary()
{
    MusicServerSettings *s = settings();
    if (!s || !s->server(m_serverId))
        co_return false;
    const QString id = m_serverId;
    const QPointer<LibraryInfoController> self(this);
    showLoading();
    // Remembered now because currentServerId is changed further down, while the last steps still
    // depend on the old state.
    const bool wasCurrent = s->currentServerId == id;
    LibraryServices *libraryServices = services();
    if (wasCurrent && libraryServices && libraryServices->stopPlayback)
        libraryServices->stopPlayback();
    // The server's running work must end first: a sync still running would write its rows
    // back after they were deleted.
    if (BackgroundTaskBloc *bloc = taskBloc()) {
        // The handle is fetched before the cancel event is sent, while the run is still
        // registered, and its end can then be awaited.
        const std::shared_ptr<SyncRunHandle> run = bloc->syncRepository().handle(id);
        bloc->add(CancelServerDataSyncEvent{id});
        if (wasCurrent)
            bloc->add(CancelOfflineModeCheckEvent{});
        // The queue may be working on one of this server's songs; it starts again below for
        // the others when this server was not the current one.
        bloc->add(CancelDownloadAudioEvent{});
        if (run) {
            try {
                co_await wait(run->finished());
            } catch (...) {
                // An ending that failed is an ending as well.
            }
        }
    }
    // The configuration is removed only after the data is gone. On failure the library stays
    // listed and the deletion can be tried again.
    try {
        const ServerCleanupCounts counts = co_await deleteServerData(id);
        logDebug(kTag, QStringLiteral("清理%1个下载任务").arg(counts.downloadTasks));
    } catch (...) {
        logError(kTag, QStringLiteral("删除资料库失败：") + errorText(std::current_exception()));
        dismissLoading();
        showErrorToast(text(QT_TRANSLATE_NOOP("LibraryInfoPage", "Delete failed")));
        co_return false;
    }
    // Remove the configuration; the first remaining server becomes current.
    auto &servers = s->servers();
    // With servers A, B and C, deleting the current A makes B current, deleting C leaves A
    // current, and deleting the last one leaves no current server.
    std::erase_if(servers, [&](const ServerConfig &c) { return c.id == id; });
    if (wasCurrent)
        s->currentServerId
            = servers.empty() ? std::nullopt : std::optional<QString>(servers.front().id);
    // Not through the page: it may have gone while the work above was awaited.
    if (s->onChanged)
        s->onChanged();
    dismissLoading();
    // Three endings: with no current server the home data is cleared before the login page shows;
    // if the current one was deleted the app restarts on its successor; otherwise the download
    // queue cancelled above starts again.
    if (!s->currentServer()) {
        if (libraryServices) {
            if (libraryServices->clearHomeData)
                libraryServices->clearHomeData();
            if (libraryServices->showLogin)
                libraryServices->showLogin();
        }
    } else if (wasCurrent) {
        if (libraryServices && libraryServices->restartApp)
            libraryServices->restartApp(id);
    } else {
        sendTask(StartDownloadAudioEvent{false});
    }
    if (self) {
        Q_EMIT changed();
        Q_EMIT closeRequested();
    }
    co_return true;
}

// Asks first and deletes only on a confirmed answer. The page must still exist then, because
// deleteLibrary() reads its members at the start.
QCoro::Task<void> LibraryInfoController::confirmAndDelete()
{
    DialogHost *host = CurrentInstance<DialogHost>::find();
    if (!host)
        co_return;
    const QPointer<LibraryInfoController> self(this);
    ConfirmDialog question{DialogType::warning,
        text(QT_TRANSLATE_NOOP("LibraryInfoPage", "Warning")),
        text(QT_TRANSLATE_NOOP("LibraryInfoPage", "Are you sure you want to Delete this Library?")),
        text(QT_TRANSLATE_NOOP("LibraryInfoPage", "Confirm")),
        text(QT_TRANSLATE_NOOP("LibraryInfoPage", "Cancel"))};
    QCoro::Task<ConfirmOutcome> asking = confirm(*host, std::move(question));
    const ConfirmOutcome outcome = co_await std::move(asking);
    if (!outcome.confirmed || !self)
        co_return;
    co_await deleteLibrary();
}

void LibraryInfoController::confirmDelete()
{
    QCoro::connect(confirmAndDelete(), this, [] {});
}

// Surrounding spaces are cut: " Home " is stored as "Home". Blank input removes the nickname, so
// title() goes back to the name of the server kind.
void LibraryInfoController::saveAlias(const QString &value)
{
    ServerConfig *c = config();
    if (!c)
        return;
    const QString trimmed = value.trimmed();
    c->nickname = trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
    saveSettings();
    showSuccessToast(text(QT_TRANSLATE_NOOP("LibraryInfoPage", "Save Success")));
    Q_EMIT changed();
    Q_EMIT closeRequested();
}

// Tries the new password with a real login and stores it only when that succeeds. The password is
// taken by value because the coroutine needs it after the wait, when a caller's string may be
// gone.
QCoro::Task<bool> LibraryInfoController::changePassword(QString password)
{
    ServerConfig *c = config();
    MusicServiceHub *hub = CurrentInstance<MusicServiceHub>::find();
    if (!c || !hub)
        co_return false;
    const QString id = m_serverId;
    const QPointer<LibraryInfoController> self(this);
    // A copy with its own service: the live service keeps its tokens whatever the trial gives.
    bool accepted = false;
    try {
        auto trial = std::make_shared<ServerConfig>(c->withPassword(password));
        std::shared_ptr<MusicService> service = hub->createService(*trial);
        trial->service = service;
        // If no service could be created, the login is skipped and the trial counts as refused.
        accepted = service && co_await service->connect();
    } catch (...) {
        // A refused or failed trial: the password is wrong as far as the page can tell.
        accepted = false;
    }
    if (!self)
        co_return false;
    // Looked up again after the login, since the server may have been deleted meanwhile; that case
    // ends with the same message as a wrong password.
    ServerConfig *now = settings() ? settings()->server(id) : nullptr;
    if (!accepted || !now) {
        showErrorToast(text(QT_TRANSLATE_NOOP("LibraryInfoPage", "Wrong password")));
        co_return false;
    }
    // Only credentials of the user now set for the server get the new password; those stored for
    // other users keep theirs.
    for (ServerCredential &credential : now->credentials)
        if (credential.username == now->username)
            credential.password = password;
    showSuccessToast(text(QT_TRANSLATE_NOOP("LibraryInfoPage", "Save Success")));
    saveSettings();
    Q_EMIT changed();
    Q_EMIT closeRequested();
    co_return true;
}

// The result is ignored here because changePassword() reports the outcome itself through toasts
// and signals.
void LibraryInfoController::savePassword(const QString &password)
{
    QCoro::connect(changePassword(password), this, [](bool) {});
}
