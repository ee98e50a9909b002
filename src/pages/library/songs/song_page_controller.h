#pragma once

#include "core/event_bus/app_event_bus.h"

#include "pages/library/songs/song_page_rules.h"
#include "playback/page_info.h"
#include "store/tables/album_table.h"
#include "store/tables/playlist_table.h"
#include "views/songs/song_list_controller.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class DialogHost;

// The page model of a songs page: the list of a PageInfo with its stored play mode and sort
// order, the album or playlist behind it, the header's texts and cover, the search text and
// the one filter, the page menu and its actions. The page sets `pageInfo` once, when it opens.
class SongPageController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap pageInfo READ pageInfoMap WRITE setPageInfoMap NOTIFY pageChanged)
    Q_PROPERTY(SongListController *songList READ songList CONSTANT)
    Q_PROPERTY(QString type READ type NOTIFY pageChanged)
    Q_PROPERTY(QString pageTitle READ pageTitle NOTIFY pageChanged)
    Q_PROPERTY(QString secondLine READ secondLine NOTIFY pageChanged)
    Q_PROPERTY(QString albumArtists READ albumArtists NOTIFY pageChanged)
    Q_PROPERTY(QString toolbarTitle READ toolbarTitle NOTIFY pageChanged)
    Q_PROPERTY(bool collapsed READ collapsed WRITE setCollapsed NOTIFY pageChanged)
    // The header's cover: none while the list holds no song (the default picture).
    Q_PROPERTY(bool hasCover READ hasCover NOTIFY pageChanged)
    Q_PROPERTY(QString coverArtId READ coverArtId NOTIFY pageChanged)
    Q_PROPERTY(QString coverServerId READ coverServerId NOTIFY pageChanged)
    Q_PROPERTY(QString coverItemId READ coverItemId NOTIFY pageChanged)
    Q_PROPERTY(bool showRating READ showRating NOTIFY pageChanged)
    Q_PROPERTY(bool halfStars READ halfStars NOTIFY pageChanged)
    Q_PROPERTY(double ratingStars READ ratingStars NOTIFY pageChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY pageChanged)
    Q_PROPERTY(bool shuffle READ shuffle NOTIFY pageChanged)
    Q_PROPERTY(int songCount READ songCount NOTIFY pageChanged)
    Q_PROPERTY(bool songCountKnown READ songCountKnown NOTIFY pageChanged)
    Q_PROPERTY(QString resumeTitle READ resumeTitle NOTIFY pageChanged)
    Q_PROPERTY(bool locateAvailable READ locateAvailable NOTIFY pageChanged)
    Q_PROPERTY(bool searchEnabled READ searchEnabled NOTIFY pageChanged)
    Q_PROPERTY(bool filterButtonShown READ filterButtonShown NOTIFY pageChanged)
    Q_PROPERTY(bool hasFilter READ hasFilter NOTIFY pageChanged)
    Q_PROPERTY(QString searchText READ searchText NOTIFY searchTextChanged)
    // The sub-folders a folder list shows before its songs: {id, name} maps.
    Q_PROPERTY(QVariantList folders READ folders NOTIFY pageChanged)

public:
    // The page menu's actions (SongListAction values of the page menu).
    enum class Action {
        refresh,
        sort,
        downloadAll,
        suggestionSize,
        rename,
        importPlaylist,
        exportPlaylist,
        deletePlaylist,
        deleteAll,
        favourite,
    };
    Q_ENUM(Action)

    explicit SongPageController(QObject *parent = nullptr);
    ~SongPageController() override;

    QVariantMap pageInfoMap() const;
    void setPageInfoMap(const QVariantMap &map);
    // Opens the page on this list (what setting `pageInfo` does).
    void open(const PageInfo &info, bool startLoading = true);
    const PageInfo &info() const { return m_list->pageInfo(); }
    SongListController *songList() const { return m_list.get(); }

    QString type() const { return info().type; }
    QString pageTitle() const { return info().pageTitle; }
    QString secondLine() const;
    QString albumArtists() const;
    QString toolbarTitle() const;
    bool collapsed() const { return m_collapsed; }
    void setCollapsed(bool on);
    bool hasCover() const;
    QString coverArtId() const;
    QString coverServerId() const;
    QString coverItemId() const;
    bool showRating() const;
    bool halfStars() const;
    double ratingStars() const;
    bool busy() const { return m_busy; }
    bool shuffle() const { return playMode() == PlayMode::shuffle; }
    int songCount() const;
    // False while more pages may add to the count (a server answer without a total).
    bool songCountKnown() const { return type() == u"folder" || m_list->totalKnown(); }
    QString resumeTitle() const;
    bool locateAvailable() const;
    bool searchEnabled() const { return SongPageRules::searchEnabled(type(), server()); }
    bool filterButtonShown() const { return SongPageRules::filterButtonShown(type(), server()); }
    bool hasFilter() const;
    QString searchText() const { return m_searchText; }
    QVariantList folders() const;

    const std::optional<AlbumRecord> &album() const { return m_album; }
    const std::optional<PlaylistRecord> &playlist() const { return m_playlist; }
    SongPageServer server() const;
    QString sourceKey() const { return SongPageRules::sourceKey(type(), info().id); }

    // The mode stored for the page's kind (all for kinds without one).
    PlayMode playMode() const;
    // Stores the mode for the kind and gives it to the list; kinds without one change nothing.
    Q_INVOKABLE void switchPlayMode(int mode);
    std::optional<SortType> sortType() const;
    // Stores the order for the kind (nothing for kinds without one) and reloads the list.
    void setSortType(SortType sort);

    // Play All / Shuffle Play / Resume Playback of the action bar.
    Q_INVOKABLE void playAll();
    // The artist page of the album behind the list (its artists line); nothing without one.
    Q_INVOKABLE void openAlbumArtist() const;
    // The row to jump to: the current song when this list plays, else the first song never
    // played, else the last row; -1 for an empty list.
    Q_INVOKABLE int locateCurrentSong() const;

    // The search text (applied 500 ms after the last keystroke by the field).
    Q_INVOKABLE void search(const QString &text);
    // The filter menu: {key, label, enabled} maps; choosing an entry by its key.
    Q_INVOKABLE QVariantList filterMenuItems() const;
    Q_INVOKABLE void chooseFilterItem(int key);
    void setFilter(std::optional<ListFilter> filter);
    const std::optional<ListFilter> &filter() const;

    // The page menu: {key, label, enabled, destructive} maps (the header item first).
    Q_INVOKABLE QVariantList menuItems() const;
    Q_INVOKABLE QString menuHeaderSubtitle() const;
    Q_INVOKABLE bool refreshable() const;
    Q_INVOKABLE void runAction(int action);
    QCoro::Task<void> runActionNow(Action action);
    QCoro::Task<void> refresh();
    // The header's stars (a star count) and the favourite entry.
    Q_INVOKABLE void rateAlbum(double stars);
    // The selection bar's removal from the shown playlist: the whole playlist is read first
    // when every row is selected and more pages exist; multi-select ends in every case.
    Q_INVOKABLE void removeSelectedFromPlaylist();
    QCoro::Task<void> removeSelectedFromPlaylistNow();
    QCoro::Task<void> rateOrStarAlbum(std::optional<int> rating, std::optional<bool> star,
        std::optional<QString> successText = {}, std::optional<QString> failureText = {});

    QCoro::Task<void> loadModel();
    // The choice dialogs; each completes when the dialog was answered.
    QCoro::Task<void> showSortDialog();
    QCoro::Task<void> showFilterDialog(SongPageRules::FilterItem item);
    QCoro::Task<void> showSuggestionSizeDialog();
    // Reads the whole list into the rows (page size 0 from now on).
    QCoro::Task<void> loadWholeList();

Q_SIGNALS:
    void pageChanged();
    void searchTextChanged();

private:
    static QCoro::Task<void> loadModelOf(QPointer<SongPageController> self);
    std::unique_ptr<SongListController> m_list;
    std::optional<AlbumRecord> m_album;
    std::optional<PlaylistRecord> m_playlist;
    std::optional<SongRecord> m_resumeSong;
    bool m_busy = false;
    bool m_collapsed = false;
    bool m_opened = false;
    QString m_searchText;
    EventSubscription m_playlistChanges;
};
