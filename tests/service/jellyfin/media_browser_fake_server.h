/*
 * Runs a music server in the test process: one class owns the session and puts routes on an HTTP
 * test server, a second generates songs, albums and artists and puts its list routes behind the
 * first one's token check. A login sets the current token, and each guarded route compares the
 * request's token with it before its answer is built. Both classes register handlers that capture
 * their own address, so they must stay in place while requests can arrive. State is public and
 * read at request time, so a test steers the answers by assigning to it.
 */
#pragma once

// A loopback stand-in for a Jellyfin or Emby server, shaped from their published API: the login
// "Users/AuthenticateByName" that hands out an access token, the anonymous "System/Ping", and
// resources that want the token in the "MediaBrowser" authorization header (or, on Emby, in
// "X-Emby-Token") and answer 401 without it. The header is parsed as Jellyfin parses it: pairs
// split at commas outside quotes, quotes trimmed, each value URL-decoded.

#include "support/test_http_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QUrlQuery>
#include <QVariantList>

#include <algorithm>
#include <functional>

namespace {

inline QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A body that is not a JSON object, an empty one included, comes back as an empty object, so a
// login sent that way finds no Username and gets the 401.
inline QJsonObject bodyOf(const TestHttpServer::Request &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

// The pairs of a "MediaBrowser" header; the scheme under the key "".
inline QMap<QString, QString> mediaBrowserPairs(const QByteArray &header)
{
    QMap<QString, QString> pairs;
    const QString text = QString::fromUtf8(header);
    // Without a blank the index is -1; left(-1) and mid(0) then both give the whole text. An empty
    // header therefore ends up as one empty pair, and looking up Token in the result gives an
    // empty string.
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    pairs.insert(QString(), text.left(blank));
    QStringList parts;
    QString part;
    bool quoted = false;
    for (const QChar c : text.mid(blank + 1)) {
        // The quotes stay in the part and only switch the comma rule: Device="a,b", Token="t"
        // gives two parts, one for Device and one for Token. There is no escape for a quote inside
        // a value, so it has to arrive percent-encoded.
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (c == QLatin1Char(',') && !quoted) {
            parts << part;
            part.clear();
            continue;
        }
        part += c;
    }
    // No comma follows the last pair, so it is added here; without this line a Token that comes
    // last would be lost.
    parts << part;
    for (const QString &p : parts) {
        // The first equals sign divides the pair, so further ones stay in the value.
        const qsizetype eq = p.indexOf(QLatin1Char('='));
        const QString name = p.left(eq).trimmed();
        QString value = p.mid(eq + 1).trimmed();
        if (value.startsWith(QLatin1Char('"')))
            value = value.mid(1);
        if (value.endsWith(QLatin1Char('"')))
            value.chop(1);
        // The plus signs go before the percent decoding: 50%25+%2B+more becomes 50%25 %2B more and
        // then 50% + more. In the other order the decoded %2B would turn into a blank as well.
        value.replace(QLatin1Char('+'), QLatin1Char(' '));
        pairs.insert(name, QUrl::fromPercentEncoding(value.toUtf8()));
    }
    return pairs;
}

// One session at a time: a login replaces the token, so the earlier one is refused from then on,
// and a test revokes the session by assigning another token. The server is held by reference and
// keeps handlers that use this object.
class FakeMediaBrowser
{
public:
    using Answer = std::function<TestHttpServer::Response(const TestHttpServer::Request &)>;

    static constexpr const char *userId = "5e1c0d7f2a3b4c5d6e7f8091a2b3c4d5";

    explicit FakeMediaBrowser(TestHttpServer &server)
        : m_server(server)
    {
        server.on("/Users/AuthenticateByName",
            [this](const TestHttpServer::Request &request, QHttpServerResponder &&responder) {
                // Counted before the check, so refused attempts count too and the token numbers
                // follow: a refusal and then a success give tok-2.
                ++logins;
                const QJsonObject body = bodyOf(request);
                if (body.value("Username") != "alice" || body.value("Pw") != password) {
                    TestHttpServer::respond(
                        responder, {401, "Error processing request.", "text/plain", {}});
                    return;
                }
                token = QString("tok-" + QString::number(logins));
                TestHttpServer::respond(responder,
                    {loginStatus,
                        json(QJsonObject{
                            {"User",
                                QJsonObject{{"Name", "alice"}, {"Id", userId},
                                    {"PrimaryImageTag", "8c2e91"},
                                    {"Policy", QJsonObject{{"IsAdministrator", false}}}}},
                            {"AccessToken", token}, {"ServerId", "f00d"}})});
            });
        server.on(
            "/System/Ping", TestHttpServer::Response{200, "Jellyfin Server", "text/plain", {}});
    }

    // The token a request carries: the header's Token pair, else X-Emby-Token.
    static QString tokenOf(const TestHttpServer::Request &request)
    {
        const QString pair = mediaBrowserPairs(request.header("authorization")).value("Token");
        return pair.isEmpty() ? QString::fromUtf8(request.header("X-Emby-Token")) : pair;
    }

    // A resource that wants the current token.
    void authed(const QString &path, Answer answer)
    {
        // The comparison runs per request against the member, so a route registered before a
        // login, or before a token is revoked, follows the change.
        m_server.on(path,
            [this, answer](
                const TestHttpServer::Request &request, QHttpServerResponder &&responder) {
                // Before the first login the current token is empty and equals that of a request
                // without one; the first test keeps such a request out.
                if (token.isEmpty() || tokenOf(request) != token) {
                    ++refused;
                    TestHttpServer::respond(responder, {401, "Unauthorized", "text/plain", {}});
                    return;
                }
                TestHttpServer::respond(responder, answer(request));
            });
    }

    void authed(const QString &path, TestHttpServer::Response response)
    {
        authed(path, [response](const TestHttpServer::Request &) { return response; });
    }

    TestHttpServer &m_server;
    QString password = "secret";
    QString token; // of the last login; empty before the first
    int loginStatus = 200;
    int logins = 0;
    int refused = 0;
};

const TestHttpServer::Response noContent{204, {}, "text/plain", {}};

inline TestHttpServer::Response userData(bool favourite)
{
    return {200,
        json(QJsonObject{{"PlaybackPositionTicks", 0}, {"PlayCount", 4}, {"IsFavorite", favourite},
            {"Played", true}, {"Key", "k"}, {"ItemId", "s1"}})};
}

// The value of a query key, the key's case ignored as both servers ignore it.
inline QString queryValue(const TestHttpServer::Request &request, const QString &key)
{
    // The first match wins when a key is repeated. A missing key gives a null string, which
    // isEmpty() treats like an empty value, and page() and named() rely on that.
    for (const auto &[name, value] : request.query.queryItems(QUrl::FullyDecoded)) {
        if (name.compare(key, Qt::CaseInsensitive) == 0)
            return value;
    }
    return QString();
}

// A generated library behind the list and lookup endpoints, answered as the servers answer:
// "Items" with "TotalRecordCount", paged by StartIndex and Limit. Songs are spread over albums
// of `songsPerAlbum` songs, albums over `artistCount` artists. Orders are the generation order,
// except that "SortBy=DateCreated" sorts songs and albums by the time they were added.
class FakeMediaLibrary
{
public:
    // The handlers read the lists on each request, so edits and a later generate() show without
    // registering again. songsPerAlbum must not be 0, and artistCount must not be 0 once there are
    // songs, since both divide below.
    FakeMediaLibrary(FakeMediaBrowser &fake, int songCount, int songsPerAlbum, int artistCount)
        : m_fake(fake)
    {
        generate(songCount, songsPerAlbum, artistCount);
        views = {QJsonObject{{"Id", "lib1"}, {"Name", "Music"}, {"CollectionType", "music"}},
            QJsonObject{{"Id", "lib2"}, {"Name", "Books"}, {"CollectionType", "audiobooks"}},
            QJsonObject{{"Id", "lib3"}, {"Name", "Films"}, {"CollectionType", "movies"}}};
        const QString user = QString("/Users/") + FakeMediaBrowser::userId;
        fake.authed(user + "/Views", [this](const TestHttpServer::Request &) {
            return TestHttpServer::Response{
                200, json(QJsonObject{{"Items", QJsonArray::fromVariantList(toVariants(views))}})};
        });
        fake.authed(user + "/Items", [this](const TestHttpServer::Request &r) { return items(r); });
        fake.authed("/Artists",
            [this](const TestHttpServer::Request &r) { return page(named(artists, r), r); });
        fake.authed("/Artists/AlbumArtists",
            [this](const TestHttpServer::Request &r) { return page(named(artists, r), r); });
        fake.authed(user, [this](const TestHttpServer::Request &) {
            return TestHttpServer::Response{200,
                json(QJsonObject{{"Name", "alice"}, {"Id", FakeMediaBrowser::userId},
                    {"Policy", QJsonObject{{"IsAdministrator", admin}}}})};
        });
        fake.authed("/System/Info", [this](const TestHttpServer::Request &) {
            return TestHttpServer::Response{200, json(QJsonObject{{"Version", version}})};
        });
        fake.authed("/ScheduledTasks", [this](const TestHttpServer::Request &) {
            if (!admin)
                return TestHttpServer::Response{403, "Forbidden", "text/plain", {}};
            return TestHttpServer::Response{
                200, QJsonDocument(tasks).toJson(QJsonDocument::Compact)};
        });
    }

    // A fresh library of this shape in place of the current one.
    void generate(int songCount, int songsPerAlbum, int artistCount)
    {
        // Artists come first, then albums, then songs, because each level copies names and ids
        // from the one before.
        songs.clear();
        albums.clear();
        artists.clear();
        for (int a = 0; a < artistCount; ++a)
            artists << QJsonObject{{"Id", QString("r%1").arg(a)},
                {"Name", QString("Artist %1").arg(a)}, {"Type", "MusicArtist"},
                {"UserData", QJsonObject{{"IsFavorite", a == 0}}}};
        // Rounds up so that a last, partly filled album counts: 7 songs by 2 give (7 + 1) / 2 = 4
        // albums, 6 give 3 and 0 give none.
        const int albumCount = (songCount + songsPerAlbum - 1) / songsPerAlbum;
        for (int b = 0; b < albumCount; ++b) {
            const QJsonObject artist = artists[b % artistCount];
            const QJsonArray people{
                QJsonObject{{"Name", artist.value("Name")}, {"Id", artist.value("Id")}}};
            // ChildCount is what is left for the last album: with 7 songs by 2, a3 gets min(2, 7 -
            // 6) = 1.
            albums << QJsonObject{{"Id", QString("a%1").arg(b)},
                {"Name", QString("Album %1").arg(b)}, {"Type", "MusicAlbum"},
                {"ChildCount", std::min(songsPerAlbum, songCount - b * songsPerAlbum)},
                {"AlbumArtists", people}, {"ArtistItems", people},
                {"DateCreated", "2024-11-02T10:15:00.0000000Z"}, {"ProductionYear", 2000 + b % 20},
                {"UserData", QJsonObject{{"IsFavorite", false}, {"PlayCount", 0}}}};
        }
        for (int n = 0; n < songCount; ++n) {
            const QJsonObject album = albums[n / songsPerAlbum];
            // The number is padded to five digits, so song 4 is s00004 while its name is Song 4.
            // The play count runs 0, 1, 2 and over again, and Played is true where it is above 0.
            songs << QJsonObject{{"Id", QString("s%1").arg(n, 5, 10, QChar('0'))},
                {"Name", QString("Song %1").arg(n)}, {"Type", "Audio"},
                {"Album", album.value("Name")}, {"AlbumId", album.value("Id")},
                {"AlbumPrimaryImageTag", "tag"}, {"AlbumArtists", album.value("AlbumArtists")},
                {"ArtistItems", album.value("ArtistItems")}, {"RunTimeTicks", 2'405'000'000.0},
                {"IndexNumber", n % songsPerAlbum + 1}, {"ParentIndexNumber", 1},
                {"DateCreated", "2024-11-02T10:15:00.0000000Z"},
                {"UserData",
                    QJsonObject{
                        {"PlayCount", n % 3}, {"IsFavorite", false}, {"Played", n % 3 > 0}}},
                {"MediaSources",
                    QJsonArray{QJsonObject{{"Id", QString("m%1").arg(n)}, {"Container", "flac"},
                        {"Size", 1000 + n}, {"Bitrate", 941000},
                        {"Path",
                            QString("/music/Album %1/%2.flac").arg(n / songsPerAlbum).arg(n)}}}}};
        }
    }

    static QVariantList toVariants(const QList<QJsonObject> &objects)
    {
        QVariantList list;
        for (const QJsonObject &o : objects)
            list << o.toVariantMap();
        return list;
    }

    // One page of `all` as StartIndex and Limit ask, with the total.
    static TestHttpServer::Response page(
        const QList<QJsonObject> &all, const TestHttpServer::Request &r)
    {
        // An absent StartIndex converts to 0 and an absent Limit means the whole list. With 6
        // songs, StartIndex=4 and Limit=4 give the songs at 4 and 5 while the total stays 6; a
        // start past the end gives no items.
        const qsizetype start = queryValue(r, "StartIndex").toLongLong();
        const QString limitText = queryValue(r, "Limit");
        const qsizetype limit = limitText.isEmpty() ? all.size() : limitText.toLongLong();
        QJsonArray items;
        for (qsizetype i = start; i < all.size() && i < start + limit; ++i)
            items.append(all[i]);
        return {200,
            json(QJsonObject{
                {"Items", items}, {"TotalRecordCount", all.size()}, {"StartIndex", start}})};
    }

    // The items whose name holds the SearchTerm, when one is asked.
    static QList<QJsonObject> named(const QList<QJsonObject> &all, const TestHttpServer::Request &r)
    {
        const QString term = queryValue(r, "SearchTerm");
        QList<QJsonObject> chosen;
        for (const QJsonObject &item : all) {
            if (term.isEmpty() || item.value("Name").toString().contains(term, Qt::CaseInsensitive))
                chosen << item;
        }
        return chosen;
    }

    TestHttpServer::Response items(const TestHttpServer::Request &r) const
    {
        const QString type = queryValue(r, "IncludeItemTypes");
        const QString parent = queryValue(r, "ParentId");
        QList<QJsonObject> chosen;
        // Whatever is asked for other than MusicAlbum, playlists included, is answered from the
        // songs.
        for (const QJsonObject &item : named(type == "MusicAlbum" ? albums : songs, r)) {
            // A parent that is an album narrows songs to it; a library holds everything.
            if (parent.startsWith('a') && item.value("AlbumId").toString() != parent)
                continue;
            chosen << item;
        }
        // The one order the servers apply here: the time an item was added.
        if (queryValue(r, "SortBy").startsWith("DateCreated")) {
            const bool descending = queryValue(r, "SortOrder").startsWith("Descending");
            // The generated dates are equal, so a stable sort leaves the generation order alone in
            // both directions; descending swaps the operands rather than reversing the list, which
            // keeps ties in place too. The dates share one ISO form, so comparing text compares
            // times.
            std::stable_sort(chosen.begin(), chosen.end(),
                [descending](const QJsonObject &a, const QJsonObject &b) {
                    const QString x = a.value("DateCreated").toString();
                    const QString y = b.value("DateCreated").toString();
                    return descending ? y < x : x < y;
                });
        }
        // Paging comes last, so the total counts the items left after the filters.
        return page(chosen, r);
    }

    FakeMediaBrowser &m_fake;
    QList<QJsonObject> songs;
    QList<QJsonObject> albums;
    QList<QJsonObject> artists;
    QList<QJsonObject> views;
    bool admin = false;
    QString version = "10.11.11";
    QJsonArray tasks;
};

} // namespace
