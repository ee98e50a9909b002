#pragma once

#include "playback/page_info.h"
#include "service/model/entities.h"
#include "service/model/results.h"
#include "service/model/song_record.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class ContextMenuModel;
class MusicService;

// The radio page: the current server's internet radio stations, paged by 200 (a search by
// name where the server offers one), played as a queue of live songs, with a menu to open a
// station's home page or copy its stream address. Only http and https addresses are played or
// opened: any other one gets an error toast and never reaches the player or the browser.
class RadioPageController : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count NOTIFY rowsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY statusChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY statusChanged)
    // A PagedListStatus value, for the footer.
    Q_PROPERTY(int status READ statusValue NOTIFY statusChanged)
    Q_PROPERTY(bool searchAvailable READ searchAvailable CONSTANT)

public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        StreamUrlRole,
        HomePageUrlRole,
        ItemIdRole,
    };
    Q_ENUM(Role)
    static constexpr qint64 pageSize = 200;
    // Reads one page (keyword, page number counted from 1, page size).
    using PageLoader = std::function<QCoro::Task<PagedResult<RadioStation>>(
        std::shared_ptr<MusicService>, std::optional<QString>, qint64, qint64)>;
    // Opens an address in the browser; false when nothing opened it.
    using LinkOpener = std::function<bool(const QUrl &)>;

    explicit RadioPageController(QObject *parent = nullptr);
    ~RadioPageController() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_stations.size()); }
    const QList<RadioStation> &stations() const { return m_stations; }
    bool loading() const { return m_loading; }
    // More to load: the server has more pages, or a refresh that keeps the rows runs.
    bool hasMore() const { return m_hasMore || m_forceRefresh; }
    int statusValue() const { return m_status; }
    qint64 pageIndex() const { return m_pageIndex; }
    const std::optional<QString> &keyword() const { return m_keyword; }
    // Subsonic servers search no stations.
    bool searchAvailable() const;

    // Tests: another page reader and another browser.
    void setPageLoader(PageLoader loader) { m_loader = std::move(loader); }
    void setLinkOpener(LinkOpener opener) { m_opener = std::move(opener); }

    // An http or https address with a host: the only ones played or opened.
    static bool isWebAddress(const QString &address);
    // The station as a live song: its name, its stream address as the direct one, a row key of
    // its own (never a song's).
    static SongRecord stationToSong(const RadioStation &station);
    static PageInfo radioPageInfo();

    // The next page; false when none could be read (no service, a failed request).
    QCoro::Task<bool> loadPage();
    // Starts again at page 1; `notify` empties the list first.
    QCoro::Task<bool> refresh(bool notify = false);
    // The first page when the list is first shown, the next one as it nears its end.
    Q_INVOKABLE void loadMore();
    // The debounced text of the search field (empty: no keyword).
    Q_INVOKABLE void search(const QString &text);

    // Plays the loaded stations from that row.
    Q_INVOKABLE void playStation(int row);
    QCoro::Task<void> playStationNow(int row);
    // The row's menu ("Home Page", "Copy Stream URL"), owned by its shower.
    Q_INVOKABLE ContextMenuModel *stationMenu(int row);
    // Opens the station's home page (an error toast for an address that is not a web one).
    bool openHomePage(const RadioStation &station) const;

Q_SIGNALS:
    void rowsChanged();
    void statusChanged();

private:
    static QCoro::Task<bool> loadPageOf(QPointer<RadioPageController> self, int generation);
    void setStatus(int status);

    PageLoader m_loader;
    LinkOpener m_opener;
    QList<RadioStation> m_stations;
    qint64 m_pageIndex = 1;
    std::optional<QString> m_keyword;
    bool m_hasMore = true;
    bool m_forceRefresh = false;
    bool m_loading = false;
    int m_generation = 0;
    int m_status = 0;
};
