/*
 * Turns the ids a song card shows into navigation. The song information and album actions build a
 * location with an encoded query and hand it to the stored push function, which by default
 * forwards to the current router. The artists' action goes through MusicKitProvider instead, so an
 * injected push function does not see it. An empty id makes an action do nothing.
 */
#include "views/now_playing/song_card_actions.h"

#include "playback/page_info.h"
#include "shell/router.h"
#include "views/songs/music_kit_provider.h"
#include <QCoreApplication>

#include <QUrl>
#include <QUrlQuery>

SongCardActions::SongCardActions(QObject *parent)
    : SongCardActions(
        [](const QString &location) {
            // Looked up at each push, not once in the constructor, so this object may exist before
            // the router does; without a router the push is dropped.
            if (Router *router = Router::currentSlot())
                router->push(location);
        },
        parent)
{
}

SongCardActions::SongCardActions(std::function<void(const QString &location)> push, QObject *parent)
    : QObject(parent)
    , m_push(std::move(push))
{
}

QString SongCardActions::albumLocation(const QString &album, const QString &albumId, qint64 year)
{
    PageInfo page;
    page.type = QStringLiteral("album");
    page.pageTitle = album;
    // The texts of the now-playing song row, which opens an album the same way.
    page.pageSubTitle = QCoreApplication::translate("NowPlayingSongRow", "year: ")
        + (year > 1970 ? QString::number(year)
                       : QCoreApplication::translate("NowPlayingSongRow", "Unknown"));
    page.id = albumId;
    QUrlQuery query;
    const QMap<QString, QString> values = page.toQuery();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        query.addQueryItem(it.key(), it.value());
    return QStringLiteral("/songs?") + query.toString(QUrl::FullyEncoded);
}

void SongCardActions::openSongInfo(const QString &itemId) const
{
    // The second test matters because calling an empty std::function throws.
    if (itemId.isEmpty() || !m_push)
        return;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("id"), itemId);
    m_push(QStringLiteral("/song_info?") + query.toString(QUrl::FullyEncoded));
}

void SongCardActions::openAlbum(const QString &album, const QString &albumId, qint64 year) const
{
    if (albumId.isEmpty() || !m_push)
        return;
    m_push(albumLocation(album, albumId, year));
}

void SongCardActions::openArtists(const QString &itemId) const
{
    if (itemId.isEmpty())
        return;
    MusicKitProvider::openArtistPage(itemId);
}
