#pragma once

#include "pages/library/albums/albums_page_rules.h"
#include "service/model/list_filter.h"
#include "service/model/results.h"
#include "store/tables/album_table.h"
#include "views/menus/context_menu.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class MusicService;

// The albums page: the album grid's rows, loaded a page of 100 at a time from the store (from
// the server in direct mode or for a genre), with the search text, the one filter and the
// stored sort order. A new search, filter or sort starts page 1 at once; an answer of an older
// load is dropped (a generation counter), so the grid always ends with what the field and the
// filter icon show. A request for the next page while one loads is dropped. A failed load ends
// the busy state and shows the footer's error.
class AlbumsPageController : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    // The route's genre ({itemId, title}) or none: the albums of that genre, from the server.
    Q_PROPERTY(QVariant genre READ genreValue WRITE setGenreValue NOTIFY pageChanged)
    Q_PROPERTY(QString title READ title NOTIFY pageChanged)
    Q_PROPERTY(bool searchAvailable READ searchAvailable NOTIFY pageChanged)
    Q_PROPERTY(bool filterAvailable READ filterAvailable NOTIFY pageChanged)
    Q_PROPERTY(bool sortAvailable READ sortMenuShown NOTIFY pageChanged)
    Q_PROPERTY(bool hasFilter READ hasFilter NOTIFY pageChanged)
    Q_PROPERTY(QString searchText READ searchText NOTIFY pageChanged)
    Q_PROPERTY(int count READ count NOTIFY rowsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY statusChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY statusChanged)
    // A PagedListStatus value, for the footer.
    Q_PROPERTY(int status READ statusValue NOTIFY statusChanged)

public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        ArtistRole,
        YearRole, // the year's text, empty without one
        SubtitleRole, // artists and year
        CoverArtIdRole,
        ItemIdRole,
        ServerIdRole,
        SongCountRole,
        StarredRole,
    };
    Q_ENUM(Role)
    static constexpr qint64 pageSize = 100;
    // Reads one page (filters, page, sorts); the default one asks MusicServiceExt.
    using PageLoader = std::function<QCoro::Task<PagedResult<AlbumRecord>>(
        std::shared_ptr<MusicService>, QList<ListFilter>, bool force, qint64 page, SortType)>;

    explicit AlbumsPageController(QObject *parent = nullptr);
    ~AlbumsPageController() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QVariant genreValue() const;
    void setGenreValue(const QVariant &genre);
    std::optional<Genre> genre() const { return m_genre; }
    void setGenre(std::optional<Genre> genre);
    QString title() const;
    SongPageServer server() const;
    bool searchAvailable() const;
    bool filterAvailable() const;
    bool sortMenuShown() const;
    bool hasFilter() const { return m_filter.has_value(); }
    const std::optional<ListFilter> &filter() const { return m_filter; }
    QString searchText() const { return m_searchText; }
    int count() const { return int(m_rows.size()); }
    const QList<AlbumRecord> &albums() const { return m_rows; }
    bool loading() const { return m_loading; }
    bool hasMore() const { return m_hasMore; }
    int statusValue() const { return m_status; }
    // The last page in the grid.
    qint64 page() const { return m_page; }

    // Tests: another page reader.
    void setPageLoader(PageLoader loader) { m_loader = std::move(loader); }

    // Page 1 with the current search, filter and sort (the page calls it when it opens).
    Q_INVOKABLE void reload();
    QCoro::Task<void> reloadNow();
    // The page after the last one; nothing while a page loads or when none follows.
    Q_INVOKABLE void loadMore();
    QCoro::Task<void> loadMoreNow();
    // The debounced text of the search field.
    Q_INVOKABLE void search(const QString &text);
    // The filter menu: {key, label, enabled}; choosing an entry by its key.
    Q_INVOKABLE QVariantList filterMenuItems() const;
    Q_INVOKABLE void chooseFilterItem(int key);
    void setFilter(std::optional<ListFilter> filter);
    QCoro::Task<void> showFilterDialog(AlbumsPageRules::FilterItem item);
    // The sort menu: {sort, label, enabled, checked}; choosing an order by its SortType value.
    Q_INVOKABLE QVariantList sortMenuItems() const;
    Q_INVOKABLE void chooseSort(int sort);
    SortType sortType() const;

    // A tile's click: the album's songs page.
    Q_INVOKABLE void openAlbum(int row) const;
    // A tile's context menu (play, add to the queue, favourite, download), owned by its shower.
    Q_INVOKABLE ContextMenuModel *albumMenu(int row);
    QCoro::Task<void> playAlbum(AlbumRecord album);
    QCoro::Task<void> queueAlbum(AlbumRecord album);
    QCoro::Task<void> downloadAlbum(AlbumRecord album);
    QCoro::Task<bool> setFavourite(AlbumRecord album, bool star);

Q_SIGNALS:
    void pageChanged();
    void rowsChanged();
    void statusChanged();

private:
    static QCoro::Task<void> loadPage(
        QPointer<AlbumsPageController> self, qint64 page, int generation);
    void setStatus(int status);
    void replaceAlbum(const AlbumRecord &album);

    PageLoader m_loader;
    QList<AlbumRecord> m_rows;
    std::optional<Genre> m_genre;
    std::optional<ListFilter> m_filter;
    QString m_searchText;
    qint64 m_page = 0;
    bool m_hasMore = true;
    bool m_loading = false;
    int m_generation = 0;
    int m_status = 0;
};
