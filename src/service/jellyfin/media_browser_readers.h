#pragma once

#include "service/model/entities.h"
#include "service/model/model_read_error.h"
#include "service/model/results.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// Readers of Jellyfin and Emby answers.

// "[mm:ss.SSS] " for a start `ms` milliseconds into the song. Minutes keep counting past the
// hour ([62:03.500]), so a long recording's lines stay in order.
QString lyricTimeTag(qint64 ms);

// LRC text of a list of lyric lines: each line's "Text" behind the time tag of its start
// member (ticks of 100 ns; "Start" on Jellyfin, "StartPositionTicks" on Emby), or the text alone
// for a line without a start. Lines are joined by "\n"; entries that are not objects are
// skipped.
QString mediaBrowserLyricsToLrc(const QJsonArray &lines, const QString &startMember);

// True when a server version is older than `reference`. Missing parts count as 0 and each part
// is read by its leading digits, so "10.11.0-rc1" reads as 10.11.0 and "10.9" as 10.9.0.
bool isVersionOlder(const QString &version, const QString &reference);

// --- Items ---
//
// Jellyfin and Emby describe every library object as a JSON item with upper-camel-case keys.
// The readers below turn one item into one entity; they make no request and keep no state.
// An item that lacks a key the entity cannot do without (its "Id", a "Name" where the record
// needs one, "UserData" of songs and albums), or that holds a value of the wrong JSON kind,
// throws ModelReadError; the list that read it leaves the item out (see readItems).

// What every reader needs besides the item.
struct MediaBrowserContext
{
    QString serverId;
    QString sectionId = QStringLiteral("default");
    bool isEmby = false;
    // The moment of reading, in local time: the favourite date and the fallback of dates.
    QDateTime now;
    // Playlists only: the owner, the user name of the current credential.
    QString owner;
};

// Seconds of a run time in ticks of 100 ns, rounded up (1 tick is 1 second).
qint64 secondsOfTicks(qint64 ticks);
// kbit/s of a bit rate in bit/s, rounded up.
qint64 kilobitsOf(qint64 bitsPerSecond);

Song songFromJellyfin(const QJsonObject &item, const MediaBrowserContext &context);
Album albumFromEmby(const QJsonObject &item, const MediaBrowserContext &context);
Album albumFromJellyfin(const QJsonObject &item, const MediaBrowserContext &context);
// The album reader of the context's kind.
Album albumFromMediaBrowser(const QJsonObject &item, const MediaBrowserContext &context);
Artist artistFromJellyfin(const QJsonObject &item, const MediaBrowserContext &context);
Playlist playlistFromJellyfin(const QJsonObject &item, const MediaBrowserContext &context);
Genre genreFromJellyfin(const QJsonObject &item, const MediaBrowserContext &context);
// A library view of the user's views.
MSSection sectionFromJellyfinView(const QJsonObject &item, const QDateTime &now);
// A folder of an Emby folder listing.
MediaFolder mediaFolderFromEmby(const QJsonObject &item, const MediaBrowserContext &context);
// A user object ("Users/{id}", the login answer's "User").
MSUser userFromJellyfin(const QJsonObject &item);

// The one log line of an item left out: its id and name where it has them, and the reason.
void logUnreadableItem(const QJsonValue &item, const ModelReadError &error);

// Reads every object of `items` with `read`. An item that cannot be read is left out with one
// log line naming it, so one broken item never costs the page, the list or the sync.
template <typename Read>
auto readItems(const QJsonArray &items, Read read, const MediaBrowserContext &context)
{
    using T = decltype(read(QJsonObject(), context));
    QList<T> out;
    out.reserve(items.size());
    for (const QJsonValue &item : items) {
        try {
            if (!item.isObject())
                throw ModelReadError(QStringLiteral("an item is not an object"));
            out.append(read(item.toObject(), context));
        } catch (const ModelReadError &error) {
            logUnreadableItem(item, error);
        }
    }
    return out;
}
