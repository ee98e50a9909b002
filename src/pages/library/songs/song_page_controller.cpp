/*
 * Drives a page that shows one list of songs, such as an album, a playlist, a folder or the
 * favourites, told apart by the type string of its page info. open() fixes that list once, gives
 * it to a SongListController for the rows, and separately loads the album or playlist record
 * behind it. Choosing a filter, a sort or a search text changes the list's source or the saved
 * settings and then reloads the rows. pageChanged tells the view to read the page's values again.
 * Longer coroutines hold the page in a QPointer, since it can close while they wait.
 */
#include "pages/library/songs/song_page_controller.h"

#include "core/async/detached.h"
#include "core/event_bus/app_event_bus.h"
#include "pages/home/home_data_bloc.h"
#include "views/playlists/playlist_actions.h"
#include "views/playlists/playlist_file_flows.h"

#include "core/async/error_text.h"
#include "core/log/app_logger.h"
#include "core/util/utils.h"
#include "playback/player_manager.h"
#include "service/music_service.h"
#include "service/music_service_hub.h"
#include "service/server_capabilities.h"
#include "service/settings/app_settings.h"
#include "shell/route_table.h"
#include "shell/router.h"
#include "store/local_music.h"
#include "store/music_service_ext.h"
#include "store/tables/song_table.h"
#include "views/dialog_host.h"
#include "views/download/download_services.h"
#include "views/songs/delete_file_dialog.h"
#include "views/songs/music_kit_provider.h"
#include "views/songs/song_page_source.h"
#include "views/toast_host.h"

#include <QCoreApplication>
#include <QDate>
#include <QTimer>

// g++ 12 may destroy temporaries of a co_await expression twice: every argument of an awaited
// call below is a named local.

namespace {

const QString kTag = QStringLiteral("SongPageController");

// Can be null: callers test the pointer and fall back to defaults, or do nothing.
AppSettings *settings()
{
    return CurrentInstance<AppSettings>::find();
}

// The play-mode field of a list kind, none for kinds without one.
PlayMode *playModeField(PlayModeSettings &group, const QString &type)
{
    if (type == u"all_music")
        return &group.allSong;
    if (type == u"local_music")
        return &group.localSong;
    if (type == u"starred_music")
        return &group.starredSong;
    if (type == u"suggest")
        return &group.suggestSong;
    if (type == u"album")
        return &group.albumSong;
    if (type == u"song_list")
        return &group.playlistSong;
    if (type == u"folder")
        return &group.folderSong;
    return nullptr;
}

// The sort field of a list kind, none for kinds without one; "suggest" has a play mode but no
// sort. The pointer leads into the given group, so a write through it changes the live settings,
// and saving them is left to the caller.
SortType *sortField(SortSettings &group, const QString &type)
{
    if (type == u"all_music")
        return &group.allSongSortType;
    if (type == u"local_music")
        return &group.localSongSortType;
    if (type == u"starred_music")
        return &group.starredSongSortType;
    if (type == u"album")
        return &group.albumSongSortType;
    if (type == u"song_list")
        return &group.songListSongSortType;
    if (type == u"folder")
        return &group.folderSortType;
    return nullptr;
}

// One row of a choice sheet. The keys "trailing" and "leading" are set only when there is
// something to show: the check mark on the current choice, the arrow where the caller asks for it.
QVariantMap option(const QString &label, bool checked, const QVariant &value, bool icon = false)
{
    QVariantMap map{{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
    if (checked)
        map.insert(QStringLiteral("trailing"), QStringLiteral("check"));
    if (icon)
        map.insert(QStringLiteral("leading"), QStringLiteral("arrow_up"));
    return map;
}

// The chosen option's index of a choice sheet's answer, none when it was dismissed.
std::optional<int> chosenIndex(const QVariant &answer)
{
    const QVariantMap map = answer.toMap();
    if (!map.contains(QStringLiteral("index")))
        return std::nullopt;
    // The number comes from the sheet as it is; the dialogs below check it against their own
    // option list before using it.
    return map.value(QStringLiteral("index")).toInt();
}

// Opens a choice sheet and waits for its answer.
QCoro::Task<std::optional<int>> choose(QString title, QVariantList options)
{
    DialogHost *host = DialogHost::currentSlot();
    // Without a host there is nowhere to show the sheet; callers see the same empty answer as for
    // a dismissed one.
    if (!host)
        co_return std::nullopt;
    DialogHost::Result result = host->show(DialogContent{QStringLiteral("OptionListSheet"),
        {{QStringLiteral("title"), title}, {QStringLiteral("options"), options}}});
    const QVariant answer = co_await wait(result);
    co_return chosenIndex(answer);
}

} // namespace

SongPageController::SongPageController(QObject *parent)
    : QObject(parent)
    , m_list(std::make_unique<SongListController>())
{
    // The page's texts and counts derive from the list, so a change of its rows, play mode or
    // current song is passed on as a change of the page.
    connect(m_list.get(), &SongListController::rowsChanged, this, &SongPageController::pageChanged);
    connect(
        m_list.get(), &SongListController::playModeChanged, this, &SongPageController::pageChanged);
    connect(
        m_list.get(), &SongListController::currentChanged, this, &SongPageController::pageChanged);
    // A playlist page follows what the server now holds of its playlist.
    m_playlistChanges
        = appEventBus().on<PlaylistChangedEvent>(this, [this](const PlaylistChangedEvent &event) {
              // The event bus reports changes of other playlists too; only the one this page shows
              // may replace its title and record.
              if (type() != u"song_list" || event.playlist.playlist.itemId != info().id)
                  return;
              m_list->pageInfo().pageTitle = event.playlist.playlist.name;
              m_playlist = event.playlist;
              runDetached(this, m_list->reload());
              Q_EMIT pageChanged();
          });
}

SongPageController::~SongPageController() = default;

QVariantMap SongPageController::pageInfoMap() const
{
    return ::pageInfoMap(info());
}

void SongPageController::setPageInfoMap(const QVariantMap &map)
{
    // The map form of open(); after the first list was taken, setting another map has no effect.
    open(pageInfoFromMap(map));
}

// Takes the page's list, once. The list starts in the play mode saved for its kind, or
// PlayMode::all for a kind without a saved one, such as "genre". The rows are the list
// controller's work; the album or playlist record is read on its own and may arrive before or
// after them.
void SongPageController::open(const PageInfo &pageInfo, bool startLoading)
{
    if (m_opened)
        return; // a page shows one list for its whole life
    m_opened = true;
    // A copy, so that the field can be looked up even without settings. The pointer below leads
    // into this copy and must not outlive it.
    PlayModeSettings group = settings() ? settings()->playMode : PlayModeSettings{};
    const PlayMode *stored = playModeField(group, pageInfo.type);
    m_list->setPageInfo(pageInfo, stored ? *stored : PlayMode::all, false, startLoading);
    Q_EMIT pageChanged();
    runDetached(this, loadModelOf(this));
}

QCoro::Task<void> SongPageController::loadModel()
{
    co_await loadModelOf(this);
}

// Reads the album or playlist record behind the list, and for an album that supports resuming also
// the song to go on with. It works through the QPointer instead of "this", as the page may be gone
// when an answer arrives. Other kinds have no record and leave the page unchanged.
QCoro::Task<void> SongPageController::loadModelOf(QPointer<SongPageController> self)
{
    // Every local of this coroutine lives at its top level (g++ 12).
    const std::shared_ptr<MusicService> service = currentMusicService();
    if (!self || !service)
        co_return;
    // A copy taken before the first wait: the answer is then matched to the kind that was asked
    // for, whatever happens to the page info meanwhile.
    const PageInfo info = self->info();
    const QString id = info.id;
    std::optional<AlbumRecord> album;
    std::optional<PlaylistRecord> playlist;
    std::optional<Song> next;
    QString albumId;
    try {
        if (info.type == u"album") {
            album = co_await MusicServiceExt::albumDetailExt(service, id);
            if (album && album->album.supportResume) {
                albumId = album->album.id;
                next = co_await service->audiobookNextUp(albumId);
            }
        } else if (info.type == u"song_list") {
            playlist = co_await MusicServiceExt::playlistDetailExt(service, id);
        }
    } catch (...) {
        // A failed read is only logged. The rows don't depend on it, so the page goes on without
        // the record.
        logWarning(kTag, errorText(std::current_exception()));
    }
    // A load that ends after the page closed changes nothing.
    if (!self)
        co_return;
    if (info.type == u"album") {
        self->m_album = album;
        if (next)
            self->m_resumeSong = SongRecord(*next);
        Q_EMIT self->pageChanged();
    } else if (info.type == u"song_list") {
        self->m_playlist = playlist;
        Q_EMIT self->pageChanged();
    }
}

SongPageServer SongPageController::server() const
{
    const std::shared_ptr<MusicService> service = currentMusicService();
    // Without a service the server kind stays unset, which the callers handle as a case of its
    // own.
    if (!service)
        return {};
    return SongPageServer{service->serverType(), service->directMode()};
}

// An album shows its year once its record is loaded; until then, and without a year, the subtitle
// the page was opened with stands in.
QString SongPageController::secondLine() const
{
    if (m_album && m_album->album.year)
        return QString::number(*m_album->album.year);
    return info().pageSubTitle;
}

QString SongPageController::albumArtists() const
{
    return m_album ? m_album->album.albumArtists.join(QLatin1Char('/')) : QString();
}

// While collapsed, the toolbar names the list itself, as the header that showed the name has
// shrunk away; otherwise it names the kind of list.
QString SongPageController::toolbarTitle() const
{
    if (m_collapsed)
        return info().pageTitle;
    // The name of the list's kind ("Playlist" only for playlists and kinds without a name).
    const QString &t = type();
    // QT_TRANSLATE_NOOP only marks the literal for the translation tools. The text is looked up in
    // the return statement, where the context must be the same "SongListPage".
    const char *name = QT_TRANSLATE_NOOP("SongListPage", "Playlist");
    if (t == u"folder")
        name = QT_TRANSLATE_NOOP("SongListPage", "Folders");
    else if (t == u"all_music")
        name = QT_TRANSLATE_NOOP("SongListPage", "Songs");
    else if (t == u"album")
        name = QT_TRANSLATE_NOOP("SongListPage", "Album");
    else if (t == u"starred_music")
        name = QT_TRANSLATE_NOOP("SongListPage", "Favorites");
    else if (t == u"local_music")
        name = QT_TRANSLATE_NOOP("SongListPage", "Local");
    else if (t == u"suggest")
        name = QT_TRANSLATE_NOOP("SongListPage", "Daily Recommended");
    else if (t == u"artist_song")
        name = QT_TRANSLATE_NOOP("SongListPage", "Artist");
    else if (t == u"genre")
        name = QT_TRANSLATE_NOOP("SongListPage", "Genres");
    else if (t == u"search")
        name = QT_TRANSLATE_NOOP("SongListPage", "Search");
    return QCoreApplication::translate("SongListPage", name);
}

void SongPageController::setCollapsed(bool on)
{
    // An unchanged state sends no signal, so a view may call this repeatedly while scrolling.
    if (m_collapsed == on)
        return;
    m_collapsed = on;
    Q_EMIT pageChanged();
}

// A list without rows has no cover. The cover getters below depend on this check before they read
// row 0.
bool SongPageController::hasCover() const
{
    return m_list->count() > 0;
}

QString SongPageController::coverArtId() const
{
    if (!hasCover())
        return {};
    // The playlist's own cover goes first, then the album's, then that of the first song, each
    // only where the one before has none.
    if (m_playlist && m_playlist->playlist.coverArtId)
        return *m_playlist->playlist.coverArtId;
    if (m_album && m_album->album.coverArtId)
        return *m_album->album.coverArtId;
    return m_list->song(0).coverArtId.value_or(QString());
}

QString SongPageController::coverServerId() const
{
    return hasCover() ? m_list->song(0).serverId : QString();
}

QString SongPageController::coverItemId() const
{
    return hasCover() ? m_list->song(0).id : QString();
}

// The stars need a loaded album record and one of the three server kinds named here; without a
// service the kind is unset and they stay hidden.
bool SongPageController::showRating() const
{
    const std::optional<MusicServerType> kind = server().server;
    return m_album && kind
        && (*kind == MusicServerType::subsonic || *kind == MusicServerType::navidrome
            || *kind == MusicServerType::plex);
}

bool SongPageController::halfStars() const
{
    return ratingDivisor() == 2;
}

double SongPageController::ratingStars() const
{
    // The server's rating divided into stars: with a divisor of 2, a rating of 7 shows as 3.5
    // stars. rateAlbum multiplies by the same divisor on the way back.
    return m_album ? m_album->album.rating / double(ratingDivisor()) : 0.0;
}

int SongPageController::songCount() const
{
    // A folder counts the rows it holds; the other kinds use the total, which can exceed the rows
    // loaded so far.
    return type() == u"folder" ? m_list->count() : m_list->totalCount();
}

QString SongPageController::resumeTitle() const
{
    return m_resumeSong ? m_resumeSong->title : QString();
}

bool SongPageController::locateAvailable() const
{
    // A list that is the player's current queue can be located in on every server kind. Otherwise
    // the button depends on the kind, and is off when no service is there.
    if (PlayerManager *player = ::playerManager()) {
        const std::optional<PlayQueue> &queue = player->queueManager()->queue();
        if (queue && queue->id == sourceKey())
            return true;
    }
    const std::optional<MusicServerType> kind = server().server;
    return kind && *kind != MusicServerType::audioStation;
}

// Returns the row to scroll to, or -1 for an empty list. If this list is the player's queue, that
// is the current song, else the first unplayed one. When the song isn't among the loaded rows, the
// last row is given: with 50 rows loaded, row 49.
int SongPageController::locateCurrentSong() const
{
    const int count = m_list->count();
    if (count == 0)
        return -1;
    PlayerManager *player = ::playerManager();
    // Compares the queue's id with this list's source key: the same song played from another list
    // doesn't count as a match.
    const bool same = player && player->queueManager()->queue()
        && player->queueManager()->queue()->id == sourceKey();
    if (same) {
        logInfo(kTag, QStringLiteral("相同列表，定位到当前歌曲"));
        const std::optional<AudioInfo> item = player->currentItem();
        const int row = item ? m_list->rowOfSong(item->id) : -1;
        return row >= 0 ? row : count - 1;
    }
    logInfo(kTag, QStringLiteral("不同列表，定位到未播放歌曲"));
    const int unplayed = m_list->firstUnplayedRow();
    return unplayed >= 0 ? unplayed : count - 1;
}

PlayMode SongPageController::playMode() const
{
    return m_list->playMode();
}

// Saves the mode for this kind of list and then applies it to the open one. A kind without a saved
// mode, such as "genre", is left as it is.
void SongPageController::switchPlayMode(int mode)
{
    // The mode comes as a plain number, so it is checked against the ends of the enum before the
    // cast.
    if (mode < int(PlayMode::all) || mode > int(PlayMode::one))
        return;
    logInfo(kTag, QStringLiteral("播放模式切换至：") + enumText(PlayMode(mode)));
    AppSettings *s = settings();
    PlayMode *field = s ? playModeField(s->playMode, type()) : nullptr;
    if (sourceKey().isEmpty() || !field)
        return;
    *field = PlayMode(mode);
    s->savePlayModeSettings();
    m_list->setPlayMode(PlayMode(mode));
    Q_EMIT pageChanged();
}

// None for a kind without a saved sort as well as without settings; the sort dialog takes that
// value as "nothing chosen yet".
std::optional<SortType> SongPageController::sortType() const
{
    AppSettings *s = settings();
    SortType *field = s ? sortField(s->sort, type()) : nullptr;
    return field ? std::optional<SortType>(*field) : std::nullopt;
}

void SongPageController::setSortType(SortType sort)
{
    AppSettings *s = settings();
    // The choice is saved before the reload below is started. For a kind without a sort field
    // nothing is saved, yet the list is still read again.
    if (SortType *field = s ? sortField(s->sort, type()) : nullptr) {
        *field = sort;
        s->saveSortSettings();
    }
    runDetached(this, m_list->reload());
}

void SongPageController::playAll()
{
    // The mode may have been changed by another page of the same kind.
    PlayModeSettings group = settings() ? settings()->playMode : PlayModeSettings{};
    // playModeField needs a group to point into, so the copy must live until the mode was handed
    // to the list.
    if (const PlayMode *stored = playModeField(group, type()))
        m_list->setPlayMode(*stored);
    // Only PlayMode::all goes on with the resume song. If that song isn't among the rows, a
    // negative row starts the list the same way as the call below.
    if (m_list->playMode() == PlayMode::all && m_resumeSong) {
        const int row = m_list->rowOfSong(m_resumeSong->_id);
        m_list->play(row);
        return;
    }
    m_list->play(-1);
}

void SongPageController::openAlbumArtist() const
{
    if (m_album)
        runDetached(this, MusicKitProvider::openArtistPage(std::nullopt, m_album->album.id));
}

// Keeps the text for the search field and passes it to the source as its keyword. The signal is
// sent only for a new text, but the list is read again for a repeated one too. Before the list has
// a source, only the text is kept.
void SongPageController::search(const QString &text)
{
    if (m_searchText != text) {
        m_searchText = text;
        Q_EMIT searchTextChanged();
    }
    if (SongPageSource *source = m_list->source()) {
        source->keyword = text;
        runDetached(this, m_list->reload());
    }
}

const std::optional<ListFilter> &SongPageController::filter() const
{
    // The function returns a reference, so the empty value must outlive the call; a local or
    // temporary one would not.
    static const std::optional<ListFilter> none;
    return m_list->source() ? m_list->source()->filter : none;
}

bool SongPageController::hasFilter() const
{
    return filter().has_value();
}

// Takes the filter to the list's source and reads the rows again; an empty one removes the filter.
// Without a source the call does nothing.
void SongPageController::setFilter(std::optional<ListFilter> filter)
{
    if (SongPageSource *source = m_list->source()) {
        source->filter = std::move(filter);
        runDetached(this, m_list->reload());
        Q_EMIT pageChanged();
    }
}

QVariantList SongPageController::filterMenuItems() const
{
    QVariantList items;
    for (const SongPageRules::FilterMenuEntry &e :
        SongPageRules::filterMenu(type(), server(), filter())) {
        // The key is the filter item's number, which the menu gives back to chooseFilterItem.
        items << QVariantMap{{QStringLiteral("key"), int(e.item)},
            {QStringLiteral("label"), e.label}, {QStringLiteral("enabled"), e.enabled}};
    }
    return items;
}

// The starred, multiple-versions and clear items act at once. Rating, decade and file type need a
// value first and go through showFilterDialog.
void SongPageController::chooseFilterItem(int key)
{
    using F = SongPageRules::FilterItem;
    switch (F(key)) {
    case F::starred:
        setFilter(ListFilter{FilterType::favorite, std::monostate{}});
        break;
    case F::multipleVersions:
        setFilter(ListFilter{FilterType::multipleVersions, std::monostate{}});
        break;
    case F::clear:
        setFilter(std::nullopt);
        break;
    case F::rating:
    case F::decade:
    case F::fileType: {
        // The dialog opens once the menu has closed.
        QPointer<SongPageController> self(this);
        QTimer::singleShot(200, this, [self, key] {
            if (self)
                runDetached(self, self->showFilterDialog(F(key)));
        });
        break;
    }
    }
}

// Builds the options of one filter, shows them in a choice sheet and applies the filter stored
// with the chosen one. The current filter goes into the option rules, which decide what is
// checked.
QCoro::Task<void> SongPageController::showFilterDialog(SongPageRules::FilterItem item)
{
    QPointer<SongPageController> self(this);
    using F = SongPageRules::FilterItem;
    QList<SongPageRules::FilterOption> options;
    QString title;
    if (item == F::rating) {
        options = SongPageRules::ratingOptions(filter());
        title = QCoreApplication::translate("SongListPage", "Filter by Rating");
    } else if (item == F::decade) {
        options = SongPageRules::decadeOptions(QDate::currentDate().year(), filter());
        title = QCoreApplication::translate("SongListPage", "Filter by Decade");
    } else {
        options = SongPageRules::fileTypeOptions(filter());
        title = QCoreApplication::translate("SongListPage", "Filter by File Type");
    }
    QVariantList shown;
    for (int i = 0; i < options.size(); ++i)
        shown << option(options.at(i).label, options.at(i).checked, i);
    const std::optional<int> chosen = co_await choose(title, shown);
    // The page is checked first, as it may have closed under the open sheet. A dismissed sheet or
    // an index outside the options leaves the filter alone.
    if (!self || !chosen || *chosen < 0 || *chosen >= options.size())
        co_return;
    self->setFilter(options.at(*chosen).filter);
}

QCoro::Task<void> SongPageController::showSortDialog()
{
    QPointer<SongPageController> self(this);
    const std::optional<SortType> stored = sortType();
    const QList<SongPageRules::SortOption> options
        = SongPageRules::sortOptions(type(), server().server, stored);
    QVariantList shown;
    for (int i = 0; i < options.size(); ++i)
        shown << option(options.at(i).label, options.at(i).checked, i, options.at(i).withIcon);
    const QString title = SongPageRules::sortDialogTitle();
    const std::optional<int> chosen = co_await choose(title, shown);
    if (!self || !chosen || *chosen < 0 || *chosen >= options.size())
        co_return;
    // The sort is read from the same options that were shown, so the sheet's index fits even if
    // the saved sort changed meanwhile.
    const SortType sort = options.at(*chosen).sort;
    // An empty stored sort differs from every choice, so the first choice always goes through;
    // picking the current one again avoids a needless reload.
    if (stored != sort)
        self->setSortType(sort);
}

QCoro::Task<void> SongPageController::showSuggestionSizeDialog()
{
    QPointer<SongPageController> self(this);
    AppSettings *s = settings();
    if (!s)
        co_return;
    // The sheet's rows follow this order, so index 2 stands for 150 songs.
    const QList<qint64> counts{50, 100, 150, 200};
    QVariantList shown;
    for (qint64 n : counts) {
        shown << option(QCoreApplication::translate(
                            "SongListPage", "%1 ", "count option: the count and its unit")
                            .arg(n),
            n == s->dataFetch.suggestionSize, n);
    }
    const QString title = QCoreApplication::translate("SongListPage", "Daily Recommended Quantity");
    const std::optional<int> chosen = co_await choose(title, shown);
    if (!self || !chosen || *chosen < 0 || *chosen >= counts.size())
        co_return;
    const qint64 count = counts.at(*chosen);
    // The same count again would only draw a new set, which nobody asked for here.
    if (count == s->dataFetch.suggestionSize)
        co_return;
    // The new count must be in the settings before refresh() runs, since the draw takes its size
    // from there; the list's page size is set to match, so one page holds the whole set.
    s->dataFetch.suggestionSize = count;
    s->saveDataFetchSettings();
    self->m_list->setPageSize(count);
    runDetached(self, self->refresh());
}

// These three kinds can be refreshed from the menu header. runActionNow checks the same rule again
// before it refreshes.
bool SongPageController::refreshable() const
{
    return type() == u"starred_music" || type() == u"suggest" || type() == u"song_list";
}

QString SongPageController::menuHeaderSubtitle() const
{
    return refreshable() ? QCoreApplication::translate("SongListPage", "Tap to refresh")
                         : info().pageSubTitle;
}

// Builds the action menu for this kind of list and server. Entries that can't work now are either
// left out or shown disabled, and each key is the Action number that runAction casts back.
QVariantList SongPageController::menuItems() const
{
    const SongPageServer s = server();
    const auto item = [](Action action, const QString &label, bool enabled,
                          bool destructive = false) {
        return QVariantMap{{QStringLiteral("key"), int(action)}, {QStringLiteral("label"), label},
            {QStringLiteral("enabled"), enabled}, {QStringLiteral("destructive"), destructive}};
    };
    QVariantList items;
    // An unset server kind also differs from audioStation, so the entry is shown even without a
    // service.
    if (s.server != MusicServerType::audioStation) {
        // The album's star is a time, not a flag: having one at all means that it is a favourite.
        // Before the record is loaded it counts as not starred.
        const bool starred = m_album && m_album->album.starred.has_value();
        items << item(Action::favourite,
            starred ? QCoreApplication::translate("SongListPage", "Remove from Favorites")
                    : QCoreApplication::translate("SongListPage", "Add to Favorites"),
            type() == u"album");
    }
    items << item(
        Action::downloadAll, QCoreApplication::translate("SongListPage", "Download All"), true);
    items << item(Action::sort, QCoreApplication::translate("SongListPage", "Sort Method"),
        SongPageRules::sortMethodAllowed(type(), s));
    if (type() == u"suggest")
        items << item(Action::suggestionSize,
            QCoreApplication::translate("SongListPage", "Adjust Recommendation Count"), true);
    if (type() == u"song_list")
        items << item(
            Action::rename, QCoreApplication::translate("SongListPage", "Edit Playlist"), true);
    if (type() == u"song_list")
        items << item(Action::importPlaylist,
            QCoreApplication::translate("SongListPage", "Import Playlist"), !s.directMode);
    items << item(Action::exportPlaylist,
        QCoreApplication::translate("SongListPage", "Export Playlist"), true);
    if (type() == u"song_list")
        items << item(Action::deletePlaylist,
            QCoreApplication::translate("SongListPage", "Delete Playlist"), true, true);
    items << item(
        Action::deleteAll, QCoreApplication::translate("SongListPage", "Delete File"), true, true);
    return items;
}

// The action runs 200 ms later, so the page can be gone by then: the pointer is checked before the
// coroutine starts.
void SongPageController::runAction(int action)
{
    QPointer<SongPageController> self(this);
    // The menu closes first.
    QTimer::singleShot(200, this, [self, action] {
        if (self)
            runDetached(self, self->runActionNow(Action(action)));
    });
}

// Page size 0 asks for the whole list in one answer. Actions on all songs await this first, as the
// list otherwise holds only the pages scrolled to so far.
QCoro::Task<void> SongPageController::loadWholeList()
{
    showLoading();
    m_list->setPageSize(0);
    co_await m_list->reload();
    dismissLoading();
}

// Carries out one menu action. Those that work on the list's songs load the whole list first and
// check the page again before they read it.
QCoro::Task<void> SongPageController::runActionNow(Action action)
{
    // Every local of this coroutine lives at its top level (g++ 12).
    QPointer<SongPageController> self(this);
    DialogHost *host = DialogHost::currentSlot();
    const bool starred = m_album && m_album->album.starred.has_value();
    const QString success = starred
        ? QCoreApplication::translate("SongListPage", "Successfully removed")
        : QCoreApplication::translate("SongListPage", "Added to favorites successfully");
    const QString failure = QCoreApplication::translate("SongListPage", "Operation failed");
    const std::optional<int> noRating;
    // The action toggles: a starred album is unstarred and the other way round. The texts above
    // are chosen by the same old state.
    const std::optional<bool> star = !starred;
    QList<SongRecord> songs;
    DeleteFileDialog deletion;
    switch (action) {
    case Action::refresh:
        if (!refreshable())
            co_return;
        showLoading();
        co_await refresh();
        dismissLoading();
        break;
    case Action::sort:
        co_await showSortDialog();
        break;
    case Action::downloadAll:
        co_await loadWholeList();
        if (!self)
            co_return;
        songs = self->m_list->songs();
        // Without songs or without a dialog host nothing can be queued, and the toast says so with
        // a count of 0.
        if (!songs.isEmpty() && host)
            showDownloadDialog(*host, songs);
        else
            showSuccessToast(
                QCoreApplication::translate("SongListPage", "Added 0 songs to the download queue"));
        break;
    case Action::deleteAll:
        co_await loadWholeList();
        if (!self)
            co_return;
        // The songs are read after the whole list was loaded, so the dialog covers more than the
        // rows that were on the page.
        deletion.songs = self->m_list->songs();
        if (!deletion.songs.isEmpty() && host)
            co_await deletion.show(*host);
        else
            showWarningToast(QCoreApplication::translate("SongListPage", "No Data"));
        break;
    case Action::suggestionSize:
        co_await showSuggestionSizeDialog();
        break;
    case Action::rename:
        if (Router *router = Router::currentSlot()) {
            const PageInfo &p = info();
            router->pushNamed(QStringLiteral("playlistsEdit"), {}, {},
                QVariantMap{{QStringLiteral("playlistId"), p.id},
                    {QStringLiteral("playlistName"), p.pageTitle},
                    {QStringLiteral("isPublic"), p.playlistVisible},
                    {QStringLiteral("comment"), p.playlistComment},
                    {QStringLiteral("songIds"), QVariant()}});
        }
        break;
    case Action::favourite:
        co_await rateOrStarAlbum(noRating, star, success, failure);
        break;
    case Action::deletePlaylist:
        runDetached(this, PlaylistActions::confirmDeletePlaylist(info().id, info().pageTitle));
        break;
    case Action::importPlaylist:
        co_await PlaylistFileFlows::importPlaylistFile(info().id);
        break;
    case Action::exportPlaylist:
        co_await loadWholeList();
        if (!self)
            co_return;
        co_await PlaylistFileFlows::exportPlaylist(self->pageTitle(), self->m_list->songs());
        break;
    }
}

// Reads the list again with its search and filter cleared. Daily recommendations get a newly drawn
// set, a playlist is read again as far as it was loaded, and favourites are read whole from the
// server. The album or playlist record is read at the same time, on its own.
QCoro::Task<void> SongPageController::refresh()
{
    // Every local of this coroutine lives at its top level (g++ 12).
    QPointer<SongPageController> self(this);
    const std::shared_ptr<MusicService> service = currentMusicService();
    AppSettings *s = settings();
    SongPageSource *source = m_list->source();
    if (!source)
        co_return;
    runDetached(this, loadModelOf(this));
    source->filter.reset();
    source->keyword.clear();
    if (!m_searchText.isEmpty()) {
        // The search field must be emptied along with the source's keyword, or it would show a
        // text the rows no longer follow.
        m_searchText.clear();
        Q_EMIT searchTextChanged();
    }
    const QString serverId = service ? service->config().id : QString();
    const QString sectionId = service ? service->sectionId() : QString();
    // The setting is multiplied by 60: the fallback of 7 becomes 420.
    const qint64 maxDuration = (s ? s->player.longAudioMinDuration : 7) * 60;
    const qint64 count = s ? s->dataFetch.suggestionSize : 50;
    // Today's date, a space and nine random characters: a second draw on the same day gets another
    // id.
    const QString stamp = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))
        + QLatin1Char(' ') + randomString(9);
    const QList<ListFilter> noFilters;
    PagedResult<SongRecord> drawn;
    if (type() == u"suggest" && service) {
        // A new draw under a new recommendation id of today.
        if (s) {
            s->dataFetch.suggestionListId = stamp;
            s->saveDataFetchSettings();
        }
        // The source must carry the new id before the reload below, which would otherwise read the
        // earlier set again.
        source->pageInfo().id = stamp;
        drawn = co_await dailyRecommendations(service, maxDuration, count, stamp, true, noFilters);
        // The list reads the songs of the new id.
        if (self)
            co_await self->m_list->reload();
    } else if (type() == u"song_list") {
        // What was loaded so far and one page more, in one answer.
        m_list->setPageSize(std::max<qint64>(1, m_list->page()) * m_list->pageSize());
        co_await m_list->reload();
    } else {
        if (type() == u"starred_music" && service) {
            // The favourites come whole from the server: marks it dropped go.
            co_await clearStarredMarks(serverId, sectionId);
            source->forceRemote = true;
            m_list->setPageSize(0);
        }
        if (self)
            co_await self->m_list->reload();
    }
    // The home page follows: its daily set and its sections are read again.
    if (HomeDataBloc *home = HomeDataBloc::currentSlot()) {
        LoadHomeDataEvent load;
        load.loadRecommend = true;
        home->add(load);
    }
    if (self)
        Q_EMIT self->pageChanged();
}

void SongPageController::rateAlbum(double stars)
{
    // The cast drops any fraction: with a divisor of 2, 3.5 stars are sent as 7.
    const int rating = int(stars * ratingDivisor());
    runDetached(this, rateOrStarAlbum(rating, std::nullopt));
}

// Sends a rating or a star mark of the album to the server and then shows the album as the server
// holds it. If both are given, only the rating is sent. The texts are optional toasts; without
// them the page's new state is the only sign of success.
QCoro::Task<void> SongPageController::rateOrStarAlbum(std::optional<int> rating,
    std::optional<bool> star, std::optional<QString> successText,
    std::optional<QString> failureText)
{
    // Every local of this coroutine lives at its top level (g++ 12).
    QPointer<SongPageController> self(this);
    const std::shared_ptr<MusicService> service = currentMusicService();
    // m_busy lets one change through at a time; a second tap during the request is dropped, not
    // queued.
    if (!m_album || !service || m_busy || (!rating && !star))
        co_return;
    // The new rating or mark shows once the server took it.
    m_busy = true;
    Q_EMIT pageChanged();
    ItemTarget target;
    target.id = m_album->album.id;
    const QString albumId = m_album->album.id;
    bool accepted = false;
    std::optional<AlbumRecord> album;
    try {
        if (rating)
            accepted = co_await service->setRating(*rating, target);
        else if (*star)
            accepted = co_await service->star(target);
        else
            accepted = co_await service->unstar(target);
        // The final "true" differs from the first load's call: the album just changed on the
        // server, so an earlier copy of it won't do.
        if (accepted)
            album = co_await MusicServiceExt::albumDetailExt(service, albumId, true);
    } catch (...) {
        logError(kTag, QStringLiteral("评分失败：") + errorText(std::current_exception()));
        // An error after the server accepted the change concerns only the reading back, so it is
        // logged without a toast and handled below.
        if (!accepted)
            showErrorToast(errorText(std::current_exception()));
    }
    if (!self)
        co_return;
    if (accepted && !album && self->m_album) {
        // Taken, but not read back: the values the server accepted.
        album = self->m_album;
        if (rating)
            album->album.rating = *rating;
        else
            album->album.starred
                = *star ? std::optional<QDateTime>(QDateTime::currentDateTime()) : std::nullopt;
    }
    // Reached with the album read back or with the patched copy. The busy state is ended before
    // the signal, so a view that reads it then finds the page free again.
    if (accepted && album) {
        self->m_album = album;
        if (successText)
            showSuccessToast(*successText);
        self->m_busy = false;
        Q_EMIT self->pageChanged();
        co_return;
    }
    // The change was not taken: the album stays as it was.
    if (failureText)
        showErrorToast(*failureText);
    self->m_busy = false;
    Q_EMIT self->pageChanged();
}

// The subfolders for the view, as id and name; empty while the list has no source.
QVariantList SongPageController::folders() const
{
    QVariantList list;
    if (const SongPageSource *source = m_list->source()) {
        for (const Folder &f : source->folders()) {
            list << QVariantMap{
                {QStringLiteral("id"), f._id}, {QStringLiteral("name"), f.folderName}};
        }
    }
    return list;
}

void SongPageController::removeSelectedFromPlaylist()
{
    runDetached(this, removeSelectedFromPlaylistNow());
}

// Removes the selected songs from the playlist and then leaves multi-select. An empty selection
// only shows a notice.
QCoro::Task<void> SongPageController::removeSelectedFromPlaylistNow()
{
    QPointer<SongPageController> self(this);
    if (m_list->selectedCount() == 0) {
        showNotice(QCoreApplication::translate("SongSelection", "Please select"));
        co_return;
    }
    // "Select all" marks loaded rows only. With 50 of 120 songs loaded, the other 70 must be read
    // first, or they would stay in the playlist.
    if (m_list->isAllSelected() && m_list->hasMore()) {
        co_await loadWholeList();
        if (!self)
            co_return;
        // The reload ended multi-select's rows: select the whole list again.
        if (!m_list->selectionMode())
            m_list->toggleMultiSelect();
        m_list->selectAll();
    }
    // The selection is turned into song records before anything is removed, as the removal works
    // on these records and not on row numbers.
    const QList<SongRecord> songs = co_await m_list->readSelectedSongs();
    if (!self)
        co_return;
    co_await m_list->removeFromPlaylist(songs);
    // Toggling only while the mode is on: a second toggle would switch it on again if the removal
    // had already ended it.
    if (self && self->m_list->selectionMode())
        self->m_list->toggleMultiSelect();
}
