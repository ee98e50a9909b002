#pragma once

#include "core/async/detached.h"
#include "core/event_bus/app_event_bus.h"
#include "playback/page_info.h"
#include "playback/play_queue.h"
#include "service/model/results.h"
#include "service/model/song_record.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <vector>

class PlayerManager;
class SongPageSource;

// The indicator states of a paged list, as its footer shows them.
class PagedListStatus : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("an enumeration")
public:
    enum Value { idle, fullScreenBusying, loadingMoreBusying, fullScreenError, error, noMoreLoad };
    Q_ENUM(Value)
};

// What the footer of a paged list shows for a status.
struct LoadMoreFooterState
{
    bool isBusy = false;
    bool isError = false;
    bool withBottomInset = true;
    bool operator==(const LoadMoreFooterState &) const = default;
};
LoadMoreFooterState loadMoreFooterFromStatus(PagedListStatus::Value status);

// The rows of one song list with their selection and their paged source: the view's model.
// Pages are loaded as the view scrolls to the end (fetchMore); a reload drops the rows and
// starts again at page 1. The list keeps its rows current from the event bus (songs changed,
// songs deleted) and its playing mark from the player.
// A long paged list holds the songs of the pages the view read last and lets the others go (each
// row keeps only its keys and marks); a row of a page let go is read again through the same paged
// load when the view asks for it, and shows empty meanwhile.
class SongListController : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the page that shows the list")
    Q_PROPERTY(int count READ count NOTIFY rowsChanged)
    Q_PROPERTY(int totalCount READ totalCount NOTIFY rowsChanged)
    // The total is the server's (or the whole list is in); else it only counts the rows so far.
    Q_PROPERTY(bool totalKnown READ totalKnown NOTIFY rowsChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY statusChanged)
    Q_PROPERTY(int status READ statusValue NOTIFY statusChanged)
    Q_PROPERTY(bool selectionMode READ selectionMode NOTIFY selectionChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
    Q_PROPERTY(bool allSelected READ isAllSelected NOTIFY selectionChanged)
    Q_PROPERTY(bool albumMode READ albumMode WRITE setAlbumMode NOTIFY modeChanged)
    Q_PROPERTY(bool localMode READ localMode WRITE setLocalMode NOTIFY modeChanged)
    Q_PROPERTY(
        bool showFavouriteMark READ showFavouriteMark WRITE setShowFavouriteMark NOTIFY modeChanged)
    Q_PROPERTY(bool removable READ removable WRITE setRemovable NOTIFY modeChanged)
    Q_PROPERTY(QString currentSongId READ currentSongId NOTIFY currentChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY currentChanged)
    // The mode the next play uses, a PlayMode position (all 0, shuffle 1, one 2).
    Q_PROPERTY(int playMode READ playModeValue WRITE setPlayModeValue NOTIFY playModeChanged)
    Q_PROPERTY(bool embedded READ embedded CONSTANT)

public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        SubtitleRole,
        LabelRole,
        DiscRole, // the disc number of album lists, 0 for none
        BadgeRole,
        ArtistsAlbumRole,
        FavouriteRole,
        DownloadedRole,
        MissingRole,
        UnknownDurationRole,
        PlayedRole, // played at least once
        CurrentRole,
        PlayingRole,
        SelectedRole,
        ItemIdRole,
        RowKeyRole,
        DurationRole,
    };
    Q_ENUM(Role)
    using PageLoader
        = std::function<QCoro::Task<PagedResult<SongRecord>>(qint64 page, qint64 size)>;
    using Status = PagedListStatus::Value;

    explicit SongListController(QObject *parent = nullptr);
    ~SongListController() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    // A list without paging: these rows, nothing more to load.
    void setRows(QList<SongRecord> rows);
    // These rows as the first page of a paged list: the next pages (counted from 2, of
    // `pageSize`) come from `loader` as the view scrolls.
    void setFirstPage(QList<SongRecord> rows, PageLoader loader, qint64 pageSize);
    // A paged list; the first page loads with the next reload.
    void setSource(PageLoader loader, qint64 pageSize);
    // The next page to load, counted from 1.
    qint64 page() const { return m_page; }
    qint64 pageSize() const { return m_pageSize; }
    // How much a page holds from the next reload on (0: every row at once).
    void setPageSize(qint64 size) { m_pageSize = size; }
    // Drops the rows and the selection and loads page 1; done when that page is in.
    QCoro::Task<void> reload();
    Q_INVOKABLE void refresh() { runDetached(nullptr, reload()); }
    // Loads the page after the last one (also after a failed page).
    Q_INVOKABLE void loadMore();

    // A list of a kind: its pages come from the kind's queries, its rows take the kind's
    // layout. `embedded` lists sit inside another page (the TV layouts). The first page is
    // asked for 200 ms later unless `startNow` is false.
    void setPageInfo(const PageInfo &pageInfo, PlayMode playMode = PlayMode::all,
        bool embedded = false, bool startLoading = true);
    // The list's page information (a default one for a list without a kind).
    const PageInfo &pageInfo() const;
    PageInfo &pageInfo();
    SongPageSource *source() const { return m_source.get(); }
    bool embedded() const { return m_embedded; }
    PlayMode playMode() const { return m_playMode; }
    void setPlayMode(PlayMode mode);
    int playModeValue() const { return int(m_playMode); }
    void setPlayModeValue(int mode);

    // Plays the list from a row (-1: from the start): mobile-data question, then the queue of
    // the whole list goes to the player; "No music to play" when no song of it can play.
    Q_INVOKABLE void play(int row = -1);
    QCoro::Task<void> playList(std::optional<int> row);
    // The queue of the list started at `index` (a song position); an index outside the songs
    // starts at the first one. With `loadAll` the list is read again beyond its loaded pages.
    QCoro::Task<std::optional<PlayQueue>> buildQueue(
        bool loadAll, std::optional<int> index, PageInfo pageInfo, PlayMode playMode, QString key);
    // Page 1 of the list in one answer of `pageSize` songs (0: all), none when there is none.
    QCoro::Task<std::optional<QList<SongRecord>>> reloadAll(qint64 pageSize, bool random);
    // A row's SongListAction: remove its song from the shown playlist, or reload after its
    // missing file was removed (not on search lists).
    Q_INVOKABLE void handleRowAction(int action, int row);
    // Asks, then removes the songs from the shown playlist and reloads it.
    QCoro::Task<bool> removeFromPlaylist(QList<SongRecord> songs);

    int count() const { return int(m_marks.size()); }
    int totalCount() const;
    // A list with no rows (none yet, or none could be read) has nothing to count past.
    bool totalKnown() const { return m_marks.empty() || (m_total && *m_total > 0) || !m_hasMore; }
    bool hasMore() const { return m_hasMore; }
    Status status() const { return m_status; }
    int statusValue() const { return int(m_status); }
    // The songs of the rows held (every row unless pages were let go).
    QList<SongRecord> songs() const;
    // The song of a row; an empty record while its page is let go.
    const SongRecord &song(int row) const;
    // A long list holds the songs of at most this many rows, more only while they lie on the
    // last kRecentPages pages the view read; the pages read longest ago go first.
    static constexpr int kHeldRows = 1000;
    static constexpr int kRecentPages = 8;
    // Whether the row's song is held, and how many rows' songs are.
    bool rowLoaded(int row) const { return record(row) != nullptr; }
    int loadedCount() const;
    Q_INVOKABLE int rowOfSong(const QString &rowKey) const;
    // The first row of a song never played, -1 for none.
    int firstUnplayedRow() const;

    // Selection, in the order the rows were picked.
    bool selectionMode() const { return m_selectionMode; }
    const QList<int> &selectedRows() const { return m_selected; }
    int selectedCount() const { return int(m_selected.size()); }
    // The selected songs that are held; readSelectedSongs() reads those of pages let go too.
    QList<SongRecord> selectedSongs() const;
    QCoro::Task<QList<SongRecord>> readSelectedSongs();
    // Enters or leaves selection mode; leaving clears the selection.
    Q_INVOKABLE void toggleMultiSelect();
    // Selects or unselects one row; a missing song cannot be selected.
    Q_INVOKABLE void toggleRow(int row);
    // Every row but the missing songs, or none when that many are selected already.
    Q_INVOKABLE void selectAll();
    bool isAllSelected() const;

    bool albumMode() const { return m_albumMode; }
    void setAlbumMode(bool on);
    bool localMode() const { return m_localMode; }
    void setLocalMode(bool on);
    bool showFavouriteMark() const { return m_showFavouriteMark; }
    void setShowFavouriteMark(bool on);
    bool removable() const { return m_removable; }
    void setRemovable(bool on);

    // The row key of the song the player is on and whether it plays.
    QString currentSongId() const { return m_currentSongId; }
    bool playing() const { return m_playing; }
    void setCurrent(const QString &rowKey, bool playing);
    // Follows the player's current item and play state from now on.
    void followPlayer(PlayerManager &player);

    // Puts the stored values of these songs into their rows (same row key).
    void updateSongs(const QList<SongRecord> &songs);
    // Removes the rows of these item ids.
    void removeSongsByItemId(const QStringList &itemIds);

Q_SIGNALS:
    void rowsChanged();
    void statusChanged();
    void selectionChanged();
    void modeChanged();
    void currentChanged();
    void playModeChanged();
    // A row action for the page: a SongListAction value and the song's item id.
    void songAction(int action, const QString &itemId);

private:
    // What is kept of every row, held or not: enough to find it, to select it and to count it.
    struct RowMark
    {
        size_t key = 0; // hash of the row key
        size_t itemId = 0; // hash of the item id
        bool missing = false;
        bool played = false;
    };
    // A run of rows as one answer brought them; a page let go holds no songs until read again.
    struct Page
    {
        quint64 serial = 0;
        qint64 number = 1;
        qint64 size = 0;
        int first = 0;
        int count = 0;
        QList<SongRecord> rows;
        bool loaded = true;
        bool readable = false; // the list's loader can read it again
        bool reading = false;
        mutable quint64 lastRead = 0; // the page count when the view last read one of its rows
    };
    static RowMark markOf(const SongRecord &song);
    static QCoro::Task<void> loadPage(QPointer<SongListController> self, int generation);
    static QCoro::Task<void> readPageAgain(
        QPointer<SongListController> self, int generation, quint64 serial);
    const SongRecord *record(int row) const;
    int pageIndexOf(int row) const;
    int pageIndexBySerial(quint64 serial) const;
    void clearRows();
    void appendPage(QList<SongRecord> rows, qint64 number, qint64 size, bool readable);
    void requestPage(int pageIndex) const;
    void startRequestedReads();
    void takePageAgain(int pageIndex, QList<SongRecord> rows);
    void releaseFarPages();
    void removeRowAt(int row);
    void insertRowsAt(int row, int pageIndex, const QList<SongRecord> &rows);
    void setStatus(Status status);
    void setMode(bool &field, bool on, const QList<int> &roles);
    void rowsDataChanged(int first, int last, const QList<int> &roles = {});
    void allRowsChanged(const QList<int> &roles);
    int selectableCount() const { return m_selectable; }
    static int countSelectable(const QList<SongRecord> &rows);

    std::vector<RowMark> m_marks;
    std::vector<Page> m_pages;
    quint64 m_nextSerial = 1;
    mutable quint64 m_reads = 0; // the pages the view has read, one after another
    mutable quint64 m_lastRead = 0; // the serial of the page it read last
    mutable QList<quint64> m_requested; // pages to read again
    mutable bool m_readScheduled = false;
    int m_selectable = 0; // the rows that are not missing songs, kept as the rows change
    QList<int> m_selected;
    PageLoader m_loader;
    qint64 m_page = 1; // the next page to load
    qint64 m_pageSize = 100;
    std::optional<qint64> m_total;
    bool m_hasMore = false;
    bool m_loading = false;
    int m_generation = 0;
    Status m_status = PagedListStatus::idle;
    bool m_selectionMode = false;
    bool m_albumMode = false;
    bool m_localMode = false;
    bool m_showFavouriteMark = true;
    bool m_removable = false;
    QString m_currentSongId;
    bool m_playing = false;
    QMetaObject::Connection m_playerItem;
    QMetaObject::Connection m_playerPlaying;
    EventSubscription m_changed;
    EventSubscription m_deleted;
    EventSubscription m_routes;
    std::shared_ptr<SongPageSource> m_source;
    PlayMode m_playMode = PlayMode::all;
    bool m_embedded = false;
};

// The question of a removal from a playlist for these songs.
QString removeFromPlaylistQuestion(const QList<SongRecord> &songs);
