/*
 * Opens the pages behind a song card's cells, handing the navigation to SongActions,
 * MusicKitProvider and the Router. An empty id makes the three open calls do nothing.
 */
#include "pages/now_playing/song_card_actions.h"

#include "shell/router.h"
#include "views/songs/music_kit_provider.h"
#include "views/songs/song_actions.h"

#include <QCoreApplication>

void SongCardActions::openSongInfo(const QString &songId)
{
    if (!songId.isEmpty())
        SongActions::openSongInfo(songId);
}

PageInfo SongCardActions::albumPageInfo(const QString &albumId, const QString &album, int year)
{
    PageInfo page;
    page.type = QStringLiteral("album");
    page.pageTitle = album;
    // 1971 gives "year: 1971", while 1970, 0 or a negative year gives "year: Unknown".
    page.pageSubTitle = QCoreApplication::translate("SongCard", "year: ")
        + (year > 1970 ? QString::number(year)
                       : QCoreApplication::translate("SongCard", "Unknown"));
    page.id = albumId;
    return page;
}

void SongCardActions::openAlbum(const QString &albumId, const QString &album, int year)
{
    if (!albumId.isEmpty())
        SongActions::openSongsPage(albumPageInfo(albumId, album, year));
}

void SongCardActions::openArtist(const QString &songId, bool closePage)
{
    if (songId.isEmpty())
        return;
    // The pop has to precede showArtist(), whose task starts running at once; popping later could
    // remove the artist page instead of the card's.
    if (closePage)
        if (Router *router = Router::currentSlot())
            router->pop();
    showArtist(songId);
}

// The id is taken by value so that the coroutine owns it across its suspension.
QCoro::Task<void> SongCardActions::showArtist(QString songId)
{
    co_await MusicKitProvider::openArtistPage(songId);
}
