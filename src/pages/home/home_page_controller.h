#pragma once

#include "pages/home/home_card_model.h"
#include "pages/home/home_data_bloc.h"
#include "playback/page_info.h"
#include "views/menus/context_menu.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class Clock;

// The home page's sections, read from the app's HomeDataBloc (each section's model is reset
// only when its list changes), and what a tap, a right click, Refresh and "more" do there.
class HomePageController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int loadingCount READ loadingCount NOTIFY loadingChanged)
    Q_PROPERTY(bool refreshEnabled READ refreshEnabled NOTIFY loadingChanged)
    Q_PROPERTY(HomeCardModel *recentAdded READ recentAdded CONSTANT)
    Q_PROPERTY(HomeCardModel *recommend READ recommend CONSTANT)
    Q_PROPERTY(HomeCardModel *recentPlayed READ recentPlayed CONSTANT)
    Q_PROPERTY(HomeCardModel *oftenPlayed READ oftenPlayed CONSTANT)
    Q_PROPERTY(HomeCardModel *randomAlbums READ randomAlbums CONSTANT)
    Q_PROPERTY(HomeCardModel *playlists READ playlists CONSTANT)

public:
    explicit HomePageController(QObject *parent = nullptr);
    ~HomePageController() override;

    // Tests: another bloc and clock (the app's current ones by default).
    void setBloc(HomeDataBloc *bloc);
    void setClock(const Clock *clock) { m_clock = clock; }

    int loadingCount() const;
    bool refreshEnabled() const { return loadingCount() == 0; }
    HomeCardModel *recentAdded() { return &m_recentAdded; }
    HomeCardModel *recommend() { return &m_recommend; }
    HomeCardModel *recentPlayed() { return &m_recentPlayed; }
    HomeCardModel *oftenPlayed() { return &m_oftenPlayed; }
    HomeCardModel *randomAlbums() { return &m_randomAlbums; }
    HomeCardModel *playlists() { return &m_playlists; }

    // The daily grid: the available width / 300, kept between 1 and 3 columns, of 3 rows.
    Q_INVOKABLE static int recommendColumns(qreal width);
    Q_INVOKABLE int recommendShown(qreal width) const;

    // A new daily set and every section again.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void openSearch() const;
    // An album card of a section: its songs page.
    Q_INVOKABLE void openAlbum(HomeCardModel *section, int row) const;
    // A song card of a played section: that section's songs from the tapped one.
    Q_INVOKABLE void playSong(HomeCardModel *section, int row) const;
    // A playlist card: its songs page.
    Q_INVOKABLE void openPlaylist(int row) const;
    // A shortcut card of the TV layout: "suggest" (today's daily list), "starred_music" or
    // "local_music".
    Q_INVOKABLE void openShortcut(const QString &type) const;
    // A cell of the daily grid: the whole daily list from that song.
    Q_INVOKABLE void playRecommend(int row) const;
    // "more": the songs page of the daily list.
    Q_INVOKABLE void openMore() const;
    // A daily song's menu (none for a missing song), owned by whoever shows it.
    Q_INVOKABLE ContextMenuModel *recommendMenu(int row) const;

    // The songs page of a home album card, as the tap opens it.
    static PageInfo albumPageInfo(const Album &album);
    // The "suggest" list of today.
    PageInfo suggestPageInfo() const;
    // The songs page of a playlist card: "Created at: " and how long ago (nothing on Audio
    // Station servers).
    PageInfo playlistPageInfo(const Playlist &playlist) const;

Q_SIGNALS:
    void loadingChanged();

private:
    void follow(const HomeDataState &state);

    QPointer<HomeDataBloc> m_bloc;
    QMetaObject::Connection m_listening;
    const Clock *m_clock = nullptr;
    HomeCardModel m_recentAdded;
    HomeCardModel m_recommend;
    HomeCardModel m_recentPlayed;
    HomeCardModel m_oftenPlayed;
    HomeCardModel m_randomAlbums;
    HomeCardModel m_playlists;
    // What the models show, to reset a model only when its list changed.
    HomeDataFields m_shown;
    bool m_shownAlbums = false;
    int m_loading = 0;
};
