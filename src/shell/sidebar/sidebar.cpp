/*
 * Builds the sidebar's rows from the current server's inputs, highlights the row of the route on
 * screen and turns choices into navigation. Data runs one way: refresh() or loadPlaylists()
 * updates m_inputs, rebuild() derives entries, positions and model rows from it, and updateIndex()
 * finds the highlight. A choice does not move the highlight itself: open() asks the router, whose
 * route event comes back to the subscription made in the constructor. App state is reached through
 * the functions in Environment, most of which may be left unset, so callers test them before use.
 */
#include "shell/sidebar/sidebar.h"

#include "core/async/detached.h"
#include "core/util/current_instance.h"
#include "playback/page_info.h"
#include "service/model/cover_art_ref.h"
#include "service/music_service.h"
#include "service/music_service_hub.h"
#include "service/settings/app_settings.h"
#include "shell/background/custom_background.h"
#include "shell/qml_singleton.h"
#include "shell/route_event.h"
#include "shell/router.h"
#include "store/library_store.h"

#include <QCoreApplication>
#include <QLocale>

namespace {

using K = SidebarEntryKind;

// Translated on each call and not stored, which is why SidebarModel::retranslate() has only to
// announce a change. A playlist row shows its own label, and "Unknown" when it has none.
QString labelOf(const SidebarEntry &e)
{
    switch (e.kind) {
    case K::home:
        return QCoreApplication::translate("Sidebar", "Suggestion");
    case K::library:
        return QCoreApplication::translate("Sidebar", "Music Library");
    case K::libraryList:
        return QCoreApplication::translate("Sidebar", "Library List");
    case K::songs:
        return QCoreApplication::translate("Sidebar", "Songs", "entry");
    case K::albums:
        return QCoreApplication::translate("Sidebar", "Albums");
    case K::artists:
        return QCoreApplication::translate("Sidebar", "Artists");
    case K::albumArtists:
        return QCoreApplication::translate("Sidebar", "Album Artist");
    case K::folders:
        return QCoreApplication::translate("Sidebar", "Folders");
    case K::genres:
        return QCoreApplication::translate("Sidebar", "Genres");
    case K::personal:
        return QCoreApplication::translate("Sidebar", "Personal");
    case K::favorites:
        return QCoreApplication::translate("Sidebar", "Favorites");
    case K::localSongs:
        return QCoreApplication::translate("Sidebar", "Local");
    case K::downloadManage:
        return QCoreApplication::translate("Sidebar", "Download Manage");
    case K::allPlaylists:
        return QCoreApplication::translate("Sidebar", "All Playlists");
    case K::myPlaylists:
        return QCoreApplication::translate("Sidebar", "Playlists");
    case K::playlistItem:
        return e.label ? *e.label : QCoreApplication::translate("Sidebar", "Unknown");
    case K::radio:
        return QCoreApplication::translate("Sidebar", "Radio");
    }
    return {};
}

// An empty answer carries meaning: isSectionHeader() takes a kind without an icon as a candidate
// for a grey header.
QString iconOf(SidebarEntryKind kind)
{
    switch (kind) {
    case K::home:
        return QStringLiteral("star");
    case K::songs:
        return QStringLiteral("music_list");
    case K::albums:
        return QStringLiteral("album");
    case K::artists:
        return QStringLiteral("people");
    case K::albumArtists:
        return QStringLiteral("person");
    case K::folders:
        return QStringLiteral("folder");
    case K::genres:
        return QStringLiteral("tag");
    case K::favorites:
        return QStringLiteral("heart");
    case K::localSongs:
        return QStringLiteral("screen");
    case K::downloadManage:
        return QStringLiteral("download");
    case K::radio:
        return QStringLiteral("radio");
    default:
        return {};
    }
}

// What passes is library, libraryList and personal, when they have no children. The playlist kinds
// have no icon either, so they are excluded by name; a new kind without an icon would become a
// header unless it is added here.
bool isSectionHeader(const SidebarEntry &e)
{
    return iconOf(e.kind).isEmpty() && e.children.isEmpty() && e.kind != K::playlistItem
        && e.kind != K::allPlaylists && e.kind != K::myPlaylists;
}

// pushNamed() takes its query as a QVariantMap, so the string pairs are copied over one by one.
QVariantMap queryOf(const PageInfo &info)
{
    QVariantMap query;
    const QMap<QString, QString> pairs = info.toQuery();
    for (auto it = pairs.begin(); it != pairs.end(); ++it)
        query.insert(it.key(), it.value());
    return query;
}

PageInfo pageInfo(const QString &type, const QString &title)
{
    PageInfo info;
    info.type = type;
    info.pageTitle = title;
    return info;
}

std::shared_ptr<MusicService> currentService()
{
    const MusicServiceHub *hub = CurrentInstance<MusicServiceHub>::find();
    return hub ? hub->currentService() : nullptr;
}

// Each function looks up the hub, service or settings when it is called, so a change of server is
// seen without building the environment again. syncPlaylists and importPlaylist stay unset here:
// runAddMenu() falls back to loadPlaylists for the first, and setImportPlaylist() installs the
// second.
Sidebar::Environment appEnvironment()
{
    Sidebar::Environment env;
    env.hasService = [] { return currentService() != nullptr; };
    // Playlists are not filled in here; refresh() carries over the ones it already has. Without a
    // service or settings the defaults of SidebarInputs stand.
    env.readInputs = [] {
        SidebarInputs in;
        if (std::shared_ptr<MusicService> service = currentService()) {
            in.serverType = service->serverType();
            in.directMode = service->directMode();
            in.userName = service->config().username;
        }
        if (AppSettings *settings = CurrentInstance<AppSettings>::find())
            in.showAllSongList = settings->player.showAllSongList;
        return in;
    };
    env.currentServerId = [] {
        const MusicServiceHub *hub = CurrentInstance<MusicServiceHub>::find();
        return hub ? hub->currentServerId().value_or(QString()) : QString();
    };
    // The lambda captures nothing, so the coroutine does not depend on the closure after it
    // suspends. What it needs later is held in its own locals.
    env.loadPlaylists = []() -> QCoro::Task<QList<Playlist>> {
        std::shared_ptr<MusicService> service = currentService();
        const MusicServiceHub *hub = CurrentInstance<MusicServiceHub>::find();
        QList<Playlist> playlists;
        if (!service || !hub || !hub->currentServerId())
            co_return playlists;
        QList<PlaylistRecord> records
            = co_await playlistRecordsOfServer(service->sectionId(), *hub->currentServerId());
        // Sorted as records, before they are reduced to plain playlists, because the comparison
        // works on PlaylistRecord.
        std::sort(records.begin(), records.end(), comparePlaylistOrder);
        for (const PlaylistRecord &r : std::as_const(records))
            playlists << r.playlist;
        co_return playlists;
    };
    env.searchHistory = [] {
        AppSettings *settings = CurrentInstance<AppSettings>::find();
        return settings ? settings->library.value().searchHistory : QStringList();
    };
    env.addToSearchHistory = [](const QString &keyword) {
        AppSettings *settings = CurrentInstance<AppSettings>::find();
        if (!settings)
            return;
        // Changed on a copy and then set back as a whole; the save comes last so that it writes
        // the new history.
        LibrarySettings library = settings->library.value();
        library.addToSearchHistory(keyword);
        settings->library.setValue(library);
        settings->saveLibrarySettings();
    };
    env.setShowAllSongList = [](bool on) {
        if (AppSettings *settings = CurrentInstance<AppSettings>::find())
            settings->player.showAllSongList = on; // not saved by the sidebar's menu
    };
    env.backgroundSource = [] {
        AppSettings *settings = CurrentInstance<AppSettings>::find();
        if (!settings || settings->theme.themeType != ThemeType::defaultTheme)
            return QString();
        return backgroundImageSource(settings->theme);
    };
    return env;
}

} // namespace

// --- SidebarModel ---

void SidebarModel::reset(const QList<SidebarEntry> &entries, const QString &badge)
{
    beginResetModel();
    m_rows.clear();
    m_badge = badge;
    int position = 0;
    for (const SidebarEntry &e : entries) {
        if (e.children.isEmpty()) {
            m_rows << Row{e, position++};
            continue;
        }
        m_rows << Row{e, -1};
        for (const SidebarEntry &child : e.children)
            m_rows << Row{child, position++};
    }
    endResetModel();
}

// Announces a change of BadgeRole on the download rows alone, so a new count does not reset the
// whole list.
void SidebarModel::setBadge(const QString &badge)
{
    if (badge == m_badge)
        return;
    m_badge = badge;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].entry.kind == K::downloadManage)
            Q_EMIT dataChanged(index(int(i)), index(int(i)), {BadgeRole});
    }
}

void SidebarModel::retranslate()
{
    // With no rows the last index would be -1, which is not a valid row, hence the guard.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {Qt::DisplayRole, LabelRole});
}

int SidebarModel::rowCount(const QModelIndex &parent) const
{
    // A list has no rows below its rows; a valid parent must get 0 by the rules of item models.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SidebarModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const Row &row = m_rows[index.row()];
    switch (role) {
    case KindRole:
        return int(row.entry.kind);
    case Qt::DisplayRole:
    case LabelRole:
        return labelOf(row.entry);
    case IconRole:
        return iconOf(row.entry.kind);
    case PositionRole:
        return row.position;
    case SectionHeaderRole:
        return isSectionHeader(row.entry);
    case PlaylistRole:
        return row.entry.kind == K::playlistItem;
    case BadgeRole:
        return row.entry.kind == K::downloadManage ? m_badge : QString();
    case CoverRole: {
        // Rows without a cover answer an empty map and not an invalid QVariant, so a delegate can
        // read the role as a map on any row.
        if (row.entry.kind != K::playlistItem || !row.entry.playlist)
            return QVariantMap();
        const std::optional<CoverArtRef> cover = CoverArtRef::forPlaylist(*row.entry.playlist);
        if (!cover)
            return QVariantMap();
        return QVariantMap{{QStringLiteral("itemId"), cover->itemId},
            {QStringLiteral("coverArtId"), cover->coverArtId.value_or(QString())},
            {QStringLiteral("coverType"), int(cover->coverType)},
            {QStringLiteral("serverId"), cover->serverId}};
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> SidebarModel::roleNames() const
{
    // Replaces the base class's names, so QML has "label" but not "display", though data() answers
    // both roles alike.
    return {{KindRole, "kind"}, {LabelRole, "label"}, {IconRole, "iconName"},
        {PositionRole, "position"}, {SectionHeaderRole, "sectionHeader"},
        {PlaylistRole, "playlistRow"}, {BadgeRole, "badge"}, {CoverRole, "cover"}};
}

// --- Sidebar ---

Sidebar::Sidebar(QObject *parent)
    : Sidebar(appEnvironment(), parent)
{
}

Sidebar::Sidebar(Environment env, QObject *parent)
    : QObject(parent)
    , m_env(std::move(env))
{
    // The subscription is kept in m_routes, the last member declared and so the first destroyed:
    // it goes before the fields its handler writes. The handler stores name and arguments
    // together, since updateIndex() matches on both.
    m_routes = appEventBus().on<RouteEvent>(this, [this](const RouteEvent &event) {
        if (event.kind == RouteEventKind::didPush) {
            m_routeName = event.route.name;
            m_routeArguments = event.route.arguments;
        } else if ((event.kind == RouteEventKind::didPop || event.kind == RouteEventKind::didRemove)
            && event.previousRoute) {
            // Going to a location removes the pages above home top first: the route below each
            // removed one is on top then (without this, home would never be highlighted again).
            m_routeName = event.previousRoute->name;
            // For a pop or removal, previousRoute is the page uncovered. Removing B and then A
            // above home stores A first and home second, so the highlight ends on home.
            m_routeArguments = event.previousRoute->arguments;
        } else if (event.kind == RouteEventKind::didReplace) {
            m_routeName = event.route.name;
            m_routeArguments = event.route.arguments;
        }
        updateIndex();
    });
    // Must not be left to refresh(), which rebuilds only when the inputs differ from the ones
    // held: with default inputs the model would stay empty.
    rebuild(); // the entries of no server until the first refresh finds one
    refresh();
}

Sidebar::~Sidebar() = default;

Sidebar *&Sidebar::currentSlot()
{
    static Sidebar *slot = nullptr;
    return slot;
}

Sidebar *Sidebar::create(QQmlEngine *engine, QJSEngine *)
{
    return appOwnedSingleton<Sidebar>(engine);
}

// Looked up at each use and null while no router is registered, so callers check it.
Router *Sidebar::router() const
{
    return Router::currentSlot();
}

// Rebuilds only on a real difference, because a rebuild resets the model.
void Sidebar::refresh(bool reloadPlaylists)
{
    SidebarInputs next = m_env.readInputs ? m_env.readInputs() : SidebarInputs{};
    // Playlists are carried over so that the comparison below sees only changes in the server and
    // settings.
    next.playlists = m_inputs.playlists;
    const QString serverId = m_env.currentServerId ? m_env.currentServerId() : QString();
    const bool serverChanged = serverId != m_serverId;
    // Stored before the load starts: loadPlaylists() remembers this id to tell whether its answer
    // is still wanted. The old server's playlists are dropped at once, so they do not show under
    // the new server while its own are read.
    m_serverId = serverId;
    if (serverChanged)
        next.playlists.clear();
    if (next != m_inputs) {
        m_inputs = next;
        rebuild();
    }
    if ((serverChanged || reloadPlaylists) && m_env.loadPlaylists)
        runDetached(this, loadPlaylists());
}

QCoro::Task<void> Sidebar::loadPlaylists()
{
    // The sidebar may be destroyed or the server changed while the load is suspended, so both are
    // noted first. If the load began for server A and m_serverId is B when it ends, the result is
    // discarded. self has to be tested before m_serverId, which belongs to the object.
    QPointer<Sidebar> self(this);
    const QString serverId = m_serverId;
    QList<Playlist> playlists;
    try {
        playlists = co_await m_env.loadPlaylists();
    } catch (...) {
        co_return; // the list stays as it was
    }
    if (!self || serverId != m_serverId)
        co_return;
    setPlaylists(playlists);
}

void Sidebar::setPlaylists(const QList<Playlist> &playlists)
{
    // An unchanged list ends here, which spares the view a model reset after a reload that brought
    // nothing new.
    if (playlists == m_inputs.playlists)
        return;
    m_inputs.playlists = playlists;
    rebuild();
}

void Sidebar::setDownloadCount(int count)
{
    // Kept as well as shown, because rebuild() resets the model and must hand it the badge again.
    m_downloadCount = count;
    m_model.setBadge(downloadBadgeText(count));
}

// The order matters: positions come from the entries, and updateIndex() searches the positions.
// inputsChanged goes out last, so that QML reads addMenu and backgroundSource again once
// everything agrees.
void Sidebar::rebuild()
{
    m_entries = sidebarEntries(m_inputs);
    m_positions = sidebarPositions(m_entries);
    m_model.reset(m_entries, downloadBadgeText(m_downloadCount));
    updateIndex();
    Q_EMIT inputsChanged();
}

void Sidebar::updateIndex()
{
    const int index = sidebarIndexOfRoute(m_positions, m_routeName, m_routeArguments);
    if (index == m_currentIndex)
        return;
    m_currentIndex = index;
    Q_EMIT currentIndexChanged();
}

void Sidebar::setConnectPageShown(bool shown)
{
    if (shown == m_connectPageShown)
        return;
    m_connectPageShown = shown;
    Q_EMIT connectPageShownChanged();
}

// The row already highlighted does nothing, even without a service. Otherwise a missing service
// raises the connect page before the position is looked at.
void Sidebar::select(int position)
{
    if (position == m_currentIndex)
        return;
    if (!m_env.hasService || !m_env.hasService()) {
        setConnectPageShown(true);
        return;
    }
    // Stops the -1 of parent rows and a position left over from a longer list.
    if (position >= 0 && position < m_positions.size())
        open(m_positions[position]);
}

// Home uses go(), which clears the pages above "/"; the other kinds put a page on top of the
// stack. No service check is made here, as select() has done it. Kinds that only group others fall
// to the default and do nothing.
void Sidebar::open(const SidebarEntry &e)
{
    Router *r = router();
    if (!r)
        return;
    const QString songs = QStringLiteral("songs");
    switch (e.kind) {
    case K::home:
        r->go(QStringLiteral("/"));
        break;
    case K::songs:
        // The "songs" route serves several entries. The type in the query, such as "all_music",
        // "folder" or "song_list", tells them apart.
        r->pushNamed(songs, {},
            queryOf(pageInfo(QStringLiteral("all_music"),
                QCoreApplication::translate("Sidebar", "Songs", "title of the all-songs page"))));
        break;
    case K::albums:
    case K::artists:
    case K::albumArtists:
    case K::genres:
    case K::radio:
        r->pushNamed(sidebarRouteOf(e.kind).routeName);
        break;
    case K::folders:
        r->pushNamed(songs, {},
            queryOf(pageInfo(
                QStringLiteral("folder"), QCoreApplication::translate("Sidebar", "Root folder"))));
        break;
    case K::favorites:
        r->pushNamed(songs, {},
            queryOf(pageInfo(QStringLiteral("starred_music"),
                QCoreApplication::translate("Sidebar", "Favorite Songs"))));
        break;
    case K::localSongs:
        r->pushNamed(songs, {},
            queryOf(pageInfo(
                QStringLiteral("local_music"), QCoreApplication::translate("Sidebar", "Local"))));
        break;
    case K::downloadManage:
        r->push(QStringLiteral("/downloads"));
        break;
    case K::playlistItem: {
        if (!e.playlist)
            break;
        PageInfo info = pageInfo(QStringLiteral("song_list"), e.playlist->name);
        // The subtitle needs a valid creation date and is left out for audioStation. A playlist
        // created on 5 March gets "Created at: " and that day in the locale's short format.
        if (m_inputs.serverType != MusicServerType::audioStation && e.playlist->created.isValid())
            info.pageSubTitle = QCoreApplication::translate("Sidebar", "Created at: ")
                + QLocale().toString(e.playlist->created.date(), QLocale::ShortFormat);
        info.id = e.playlist->itemId;
        info.isSmartPlaylist = e.playlist->rules.has_value();
        info.playlistVisible = e.playlist->isPublic;
        info.playlistComment = e.playlist->comment.value_or(QString());
        r->pushNamed(songs, {}, queryOf(info));
        break;
    }
    default:
        break;
    }
}

void Sidebar::openLibrarySettings()
{
    // The route is built from the server id, so an empty id counts as no connection, just like a
    // missing service.
    if (m_serverId.isEmpty() || !m_env.hasService || !m_env.hasService()) {
        setConnectPageShown(true);
        return;
    }
    if (Router *r = router())
        r->pushNamed(QStringLiteral("librarySettings"), {{QStringLiteral("id"), m_serverId}});
}

QVariantList Sidebar::tvLibraryEntries() const
{
    // Read now: the tab is built anew with the server in use.
    const SidebarInputs inputs = m_env.readInputs ? m_env.readInputs() : m_inputs;
    // Fixed names for QML to test, unlike the titles, which follow the language. A kind missing
    // from this table would get an empty name.
    static const QHash<SidebarEntryKind, QString> names{
        {K::libraryList, QStringLiteral("libraryList")}, {K::songs, QStringLiteral("songs")},
        {K::albums, QStringLiteral("albums")}, {K::artists, QStringLiteral("artists")},
        {K::albumArtists, QStringLiteral("albumArtists")}, {K::folders, QStringLiteral("folders")},
        {K::genres, QStringLiteral("genres")}, {K::radio, QStringLiteral("radio")}};
    QVariantList items;
    // The leading :: is needed: inside the class the plain name finds this method and hides the
    // free function.
    for (SidebarEntryKind kind : ::tvLibraryEntries(inputs)) {
        // labelOf() takes a whole entry, so one is made with nothing but its kind set.
        SidebarEntry e;
        e.kind = kind;
        items << QVariantMap{
            {QStringLiteral("kind"), names.value(kind)}, {QStringLiteral("title"), labelOf(e)}};
    }
    return items;
}

// The conditions are independent. Navidrome outside direct mode gets all five items; emby in
// direct mode keeps just "sync" and "reorder". The action names must match those tested in
// runAddMenu().
QVariantList Sidebar::addMenu() const
{
    using T = MusicServerType;
    QVariantList items;
    auto add = [&items](const QString &action, const QString &label) {
        items << QVariantMap{{QStringLiteral("action"), action}, {QStringLiteral("label"), label}};
    };
    if (m_inputs.serverType != T::emby)
        add(QStringLiteral("create"), QCoreApplication::translate("Sidebar", "Create Playlist"));
    if (!m_inputs.directMode)
        add(QStringLiteral("import"), QCoreApplication::translate("Sidebar", "Import Playlist"));
    // The label names the state a click leads to, not the present one.
    if (m_inputs.serverType == T::subsonic || m_inputs.serverType == T::navidrome)
        add(QStringLiteral("toggleAll"),
            m_inputs.showAllSongList
                ? QCoreApplication::translate("Sidebar", "Show Personal Playlists")
                : QCoreApplication::translate("Sidebar", "Show All Playlists"));
    add(QStringLiteral("sync"),
        QCoreApplication::translate("Sidebar", "Synchronize playlists data"));
    add(QStringLiteral("reorder"), QCoreApplication::translate("Sidebar", "Custom Sorting"));
    return items;
}

// An action name that matches no branch does nothing. The service is checked first, so without one
// every action raises the connect page.
void Sidebar::runAddMenu(const QString &action)
{
    if (!m_env.hasService || !m_env.hasService()) {
        setConnectPageShown(true);
        return;
    }
    Router *r = router();
    if (action == QLatin1String("create")) {
        if (r) {
            // The keys are present with empty values, which describes a playlist yet to be
            // created; the map travels as the route's extra.
            const QVariantMap args{{QStringLiteral("id"), {}}, {QStringLiteral("name"), {}},
                {QStringLiteral("comment"), {}}, {QStringLiteral("isPublic"), {}},
                {QStringLiteral("songIds"), {}}};
            r->pushNamed(QStringLiteral("playlistsEdit"), {}, {}, args);
        }
    } else if (action == QLatin1String("import")) {
        if (m_env.importPlaylist)
            m_env.importPlaylist();
    } else if (action == QLatin1String("toggleAll")) {
        // The setting and m_inputs are both given the new value. The rows and the menu label then
        // change at once, and a later refresh() reads the same value back.
        const bool on = !m_inputs.showAllSongList;
        if (m_env.setShowAllSongList)
            m_env.setShowAllSongList(on);
        SidebarInputs next = m_inputs;
        next.showAllSongList = on;
        m_inputs = next;
        rebuild();
    } else if (action == QLatin1String("sync")) {
        if (m_env.syncPlaylists)
            m_env.syncPlaylists();
        else if (m_env.loadPlaylists)
            runDetached(this, loadPlaylists());
    } else if (action == QLatin1String("reorder")) {
        if (r)
            r->pushNamed(QStringLiteral("playlistsReorder"));
    }
}

QStringList Sidebar::searchHistory() const
{
    return m_env.searchHistory ? m_env.searchHistory() : QStringList();
}

// Without a final line break the text comes back as it is and nothing is searched. "jazz" plus a
// line break searches for "jazz" and returns "jazz", so the field loses the break; only one break
// is cut.
QString Sidebar::submitSearch(const QString &text)
{
    if (!text.endsWith(QLatin1Char('\n')))
        return text;
    const QString keyword = text.chopped(1);
    search(keyword);
    return keyword;
}

void Sidebar::chooseSuggestion(const QString &keyword)
{
    search(keyword);
}

// Trimming serves the blank test alone: " jazz " is stored and searched with its spaces. The
// history is written before the signal, so that a reader of searchHistory gets the new keyword.
void Sidebar::search(const QString &keyword)
{
    if (keyword.trimmed().isEmpty())
        return;
    if (m_env.addToSearchHistory)
        m_env.addToSearchHistory(keyword);
    Q_EMIT searchHistoryChanged();
    if (Router *r = router())
        r->pushNamed(QStringLiteral("searchKeyword"), {{QStringLiteral("keyword"), keyword}});
}

QString Sidebar::backgroundSource() const
{
    return m_env.backgroundSource ? m_env.backgroundSource() : QString();
}

// An unset hasService counts as no service, as it does in select() and runAddMenu(). Asking has a
// side effect: a false answer has already raised the connect page.
bool Sidebar::requireService()
{
    if (m_env.hasService && m_env.hasService())
        return true;
    setConnectPageShown(true);
    return false;
}
