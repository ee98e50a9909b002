#pragma once

#include "core/async/detached.h"
#include "store/music_service_ext.h"
#include "store/tables/playlist_table.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

class MusicService;
#include "views/songs/song_list_controller.h"

// The search page: the route's keyword, the shared search history and one search run at a time
// over the current server's library (its store, or the server in direct mode). The found songs
// sit in a song list of kind "search" whose id names the keyword, so they play, select and open
// their menus like any list. A newer run replaces an older one's answer; a failed run ends its
// busy state, logs and shows nothing found.
class SearchPageController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString keyword READ keyword WRITE setKeyword NOTIFY keywordChanged)
    Q_PROPERTY(QString text READ text NOTIFY stateChanged)
    Q_PROPERTY(QString titlePrefix READ titlePrefix CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool searched READ searched NOTIFY stateChanged)
    Q_PROPERTY(bool hasResult READ hasResult NOTIFY stateChanged)
    Q_PROPERTY(bool historyShown READ historyShown NOTIFY stateChanged)
    Q_PROPERTY(bool noData READ noData NOTIFY stateChanged)
    Q_PROPERTY(QStringList history READ history NOTIFY historyChanged)
    // {name, itemId, serverId, coverArtId} maps of the found artists.
    Q_PROPERTY(QVariantList artists READ artists NOTIFY stateChanged)
    // {title, subtitle, itemId, serverId, coverArtId} maps of the found albums.
    Q_PROPERTY(QVariantList albums READ albums NOTIFY stateChanged)
    // {name, itemId, serverId, coverArtId, songCount} maps of the playlists whose name holds it.
    Q_PROPERTY(QVariantList playlists READ playlists NOTIFY stateChanged)
    // Whether more artists, albums or playlists follow the ones shown (loadMore).
    Q_PROPERTY(bool moreArtists READ moreArtists NOTIFY stateChanged)
    Q_PROPERTY(bool moreAlbums READ moreAlbums NOTIFY stateChanged)
    Q_PROPERTY(bool morePlaylists READ morePlaylists NOTIFY stateChanged)
    Q_PROPERTY(SongListController *songList READ songList CONSTANT)

public:
    // The lists of one search; the default one asks MusicServiceExt and the playlists.
    struct Found
    {
        MergedSearchResult lists;
        QList<PlaylistRecord> playlists;
    };
    using Searcher
        = std::function<QCoro::Task<Found>(std::shared_ptr<MusicService> service, QString keyword)>;
    // The next pages of a search; the default one asks MusicServiceExt::searchPage.
    using Pager = std::function<QCoro::Task<MergedSearchResult>(
        std::shared_ptr<MusicService> service, QString keyword, SearchPaging paging)>;
    // The first page of each kind: so many songs, albums, artists and playlists.
    static constexpr SearchPaging kFirstPages{};
    static constexpr int kPlaylistPage = 30;

    explicit SearchPageController(QObject *parent = nullptr);
    ~SearchPageController() override;

    QString keyword() const { return m_keyword; }
    // The route's keyword: also the text of the first run.
    void setKeyword(const QString &keyword);
    QString text() const { return m_text; }
    QString titlePrefix() const;
    bool loading() const { return m_loading; }
    bool searched() const { return m_searched; }
    bool hasResult() const { return m_result.has_value(); }
    bool historyShown() const;
    bool noData() const { return m_searched && !m_loading && !m_result; }
    QStringList history() const;
    QVariantList artists() const;
    QVariantList albums() const;
    QVariantList playlists() const;
    bool moreArtists() const { return m_result && m_result->lists.moreArtists; }
    bool moreAlbums() const { return m_result && m_result->lists.moreAlbums; }
    bool morePlaylists() const { return m_result && m_result->playlists.size() > m_playlistsShown; }
    const std::optional<Found> &result() const { return m_result; }
    SongListController *songList() const { return m_list.get(); }

    // Tests: another search.
    void setSearcher(Searcher searcher) { m_searcher = std::move(searcher); }
    void setPager(Pager pager) { m_pager = std::move(pager); }
    // Playlists whose name holds the keyword (any letter case), shortest name first.
    static QList<PlaylistRecord> matchingPlaylists(
        QList<PlaylistRecord> all, const QString &keyword);

    // One run with the current text; the same keyword again only with `force`.
    QCoro::Task<void> runSearch(bool force = false);
    Q_INVOKABLE void start() { runDetached(this, runSearch(false)); }
    // The next page of "artists", "albums" or "playlists" after the ones shown (the songs load
    // theirs as the list scrolls); done when it is in. A failed page logs and keeps the rows.
    QCoro::Task<void> loadMoreOf(QString kind);
    Q_INVOKABLE void loadMore(const QString &kind) { runDetached(this, loadMoreOf(kind)); }
    // A history chip: its keyword becomes the text and is searched.
    Q_INVOKABLE void searchHistoryEntry(const QString &keyword);
    // A keyword typed and finished in the TV layout: into the history, searched by its chip.
    Q_INVOKABLE void addHistoryEntry(const QString &keyword);
    // A chip's long press: removes the keyword, then "Delete Success".
    Q_INVOKABLE void removeHistoryEntry(const QString &keyword);
    Q_INVOKABLE void clearHistory();
    // The toolbar keyword's click.
    Q_INVOKABLE void copyKeyword() const;
    // Tiles: leave multi-select, then open the artist, album or playlist.
    Q_INVOKABLE void openArtist(int index);
    Q_INVOKABLE void openAlbum(int index);
    Q_INVOKABLE void openPlaylist(int index);
    // A row's action; removing a missing file searches again.
    Q_INVOKABLE void handleRowAction(int action, int row);

Q_SIGNALS:
    void keywordChanged();
    void stateChanged();
    void historyChanged();

private:
    static QCoro::Task<void> run(QPointer<SearchPageController> self, bool force);
    static QCoro::Task<void> more(QPointer<SearchPageController> self, QString kind);
    void showSongs(const QList<SongRecord> &firstPage, bool more);
    void leaveMultiSelect();

    std::unique_ptr<SongListController> m_list;
    Searcher m_searcher;
    Pager m_pager;
    qsizetype m_playlistsShown = 0;
    QStringList m_loadingMore; // the kinds whose next page is being read
    int m_run = 0; // counts the runs: a page of an older run is dropped
    QString m_keyword;
    QString m_text;
    QString m_lastKeyword;
    bool m_loading = false;
    bool m_searched = false;
    std::optional<Found> m_result;
};
