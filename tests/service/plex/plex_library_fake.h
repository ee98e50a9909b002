/*
 * Serves a generated music library over a local HTTP server and builds a logged-in client that
 * talks to it. The constructor registers the root, section and item routes plus a fallback, and
 * each of these checks the token before it answers. The handlers read the fields when a request
 * arrives, so a test may change the lists, `refreshing` or `token` between calls. generate() fills
 * the three lists, sectionItems() cuts a page out of one of them, and the XML builders turn
 * entries into text; tests also use the builders for their own answers. connect() stores a
 * configuration that carries `token` and returns the service made from it.
 */
#pragma once

// A Plex Media Server's library on loopback, shaped from the server's published API: the root
// with its machineIdentifier, the sections, a section's artists (type 8), albums (type 9) and
// tracks (type 10) paged by "X-Plex-Container-Start" and "X-Plex-Container-Size" with
// "totalSize", every answer XML. Every request wants the server's token and is recorded in
// order; other paths answer an empty container, and tests register their own answers.

#include "service/config/music_server_settings.h"
#include "service/music_service_hub.h"
#include "service/plex/plex_records.h"
#include "service/plex/plex_service.h"
#include "support/loopback_only_interceptor.h"
#include "support/test_http_server.h"

#include <QStringList>
#include <QUrlQuery>

class FakePlexLibrary
{
public:
    // An aggregate that generate() and the tests fill by position, so the order of its members
    // matters.
    struct Track
    {
        QString id;
        QString albumId;
        QString artistId;
        // One-based place in the album, written as the track's "index" attribute.
        int index = 1;
        // What the track holds to play: its "Media" with a "Part", a "Media" without a
        // "Part", or nothing.
        enum class Media { part, noPart, none } media = Media::part;
    };

    // The registered handlers capture `this`, so the fake must stay at its address for as long as
    // the server may call them.
    explicit FakePlexLibrary(TestHttpServer &server)
        : m_server(server)
    {
        authed(QStringLiteral("/"), [this](const TestHttpServer::Request &) {
            return xml(QStringLiteral("<MediaContainer size=\"0\" machineIdentifier=\"%1\" "
                                      "version=\"1.41.3.9314-a0bfb8370\" friendlyName=\"Attic\" "
                                      "allowMediaDeletion=\"1\"/>")
                           .arg(machineIdentifier));
        });
        authed(QStringLiteral("/library/sections"), [this](const TestHttpServer::Request &) {
            return xml(QStringLiteral("<MediaContainer size=\"2\">"
                                      "<Directory key=\"1\" type=\"movie\" title=\"Films\"/>"
                                      "<Directory key=\"%1\" type=\"artist\" title=\"Music\" "
                                      "refreshing=\"%2\" scannedAt=\"1714549000\"/>"
                                      "</MediaContainer>")
                           .arg(sectionKey, refreshing ? u"1"_qs : u"0"_qs));
        });
        // The path is formatted once, here. A later change of `sectionKey` would alter the key in
        // the section list but not this route.
        authed(QStringLiteral("/library/sections/%1/all").arg(sectionKey),
            [this](const TestHttpServer::Request &request) { return sectionItems(request); });
        // The token is checked before the empty container is sent, so a wrong token gets 401 on
        // unknown paths too.
        m_server.otherwise(
            [this](const TestHttpServer::Request &request, QHttpServerResponder &&responder) {
                TestHttpServer::respond(responder,
                    allowed(request) ? xml(QStringLiteral("<MediaContainer size=\"0\"/>"))
                                     : unauthorized());
            });
    }

    // `songs` tracks, `perAlbum` to an album, `albumsPerArtist` albums to an artist.
    void generate(int songs, int perAlbum, int albumsPerArtist)
    {
        tracks.clear();
        albums.clear();
        artists.clear();
        // Integer division groups the songs, so `perAlbum` and `albumsPerArtist` must not be zero.
        // With generate(45, 5, 3), i = 40 gives album 8 and artist 2: track 100040, album 20008,
        // artist 9002, index 1.
        for (int i = 0; i < songs; ++i) {
            const int album = i / perAlbum;
            const int artist = album / albumsPerArtist;
            // The id ranges start apart, so ids of different kinds stay distinct below 11000
            // artists and 80000 albums.
            Track track{QStringLiteral("%1").arg(100000 + i),
                QStringLiteral("%1").arg(20000 + album), QStringLiteral("%1").arg(9000 + artist),
                i % perAlbum + 1};
            // Tracks come grouped by album and albums by artist, so comparing with the last entry
            // is enough to list each id once.
            if (albums.isEmpty() || albums.last() != track.albumId)
                albums.append(track.albumId);
            if (artists.isEmpty() || artists.last() != track.artistId)
                artists.append(track.artistId);
            tracks.append(track);
        }
    }

    // An answer to the token this server expects, 401 to any other.
    void authed(const QString &path,
        std::function<TestHttpServer::Response(const TestHttpServer::Request &)> answer)
    {
        // The tests register a path a second time to replace its answer, and rely on the later
        // registration winning.
        m_server.on(path,
            [this, answer](
                const TestHttpServer::Request &request, QHttpServerResponder &&responder) {
                TestHttpServer::respond(
                    responder, allowed(request) ? answer(request) : unauthorized());
            });
    }
    void authed(const QString &path, const QString &body)
    {
        // The body is captured by value and is fixed from here on, unlike the answers that read
        // the fields at each request.
        authed(path, [body](const TestHttpServer::Request &) { return xml(body); });
    }

    static TestHttpServer::Response xml(const QString &body)
    {
        return {200, QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + body.toUtf8(),
            "application/xml", {}};
    }

    static QString trackXml(const Track &t)
    {
        // The prefixes 7 and 6 keep part and media ids apart from the track's own id: track 100000
        // has part 7100000 and media 6100000.
        const QString part
            = QStringLiteral("<Part id=\"7%1\" key=\"/library/parts/7%1/1699000000/file.flac\" "
                             "file=\"/music/%3/%2/%1.flac\" size=\"28311552\"/>")
                  .arg(t.id, t.albumId, t.artistId);
        // `none` drops the whole element, while `noPart` leaves a "Media" with nothing inside.
        const QString media = t.media == Track::Media::none
            ? QString()
            : QStringLiteral("<Media id=\"6%1\" bitrate=\"941\" container=\"flac\">%2</Media>")
                  .arg(t.id, t.media == Track::Media::part ? part : QString());
        // The three ids are replaced in one pass, then the index, then the media. The media text
        // goes in last, so no later arg() searches it for markers.
        return QStringLiteral(
            "<Track ratingKey=\"%1\" key=\"/library/metadata/%1\" type=\"track\" "
            "parentRatingKey=\"%2\" grandparentRatingKey=\"%3\" title=\"Song %1\" "
            "parentTitle=\"Album %2\" grandparentTitle=\"Artist %3\" index=\"%4\" "
            "parentIndex=\"1\" duration=\"241500\" addedAt=\"1699000000\">%5</Track>")
            .arg(t.id, t.albumId, t.artistId)
            .arg(t.index)
            .arg(media);
    }

    QString albumXml(const QString &id) const
    {
        // The artist comes from the first track of the album. An id that no track names leaves the
        // parent key empty.
        QString artist;
        for (const Track &t : tracks)
            if (t.albumId == id) {
                artist = t.artistId;
                break;
            }
        return QStringLiteral("<Directory ratingKey=\"%1\" type=\"album\" title=\"Album %1\" "
                              "parentRatingKey=\"%2\" parentTitle=\"Artist %2\" year=\"2019\" "
                              "thumb=\"/library/metadata/%1/thumb/1699500000\" "
                              "addedAt=\"1699000000\"/>")
            .arg(id, artist);
    }

    static QString artistXml(const QString &id)
    {
        return QStringLiteral("<Directory ratingKey=\"%1\" type=\"artist\" title=\"Artist %1\"/>")
            .arg(id);
    }

    static QString query(const TestHttpServer::Request &request, const char *key)
    {
        // Decoding fully lets callers compare plain text. A missing parameter gives an empty
        // string.
        return request.query.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
    }

    TestHttpServer::Response sectionItems(const TestHttpServer::Request &request) const
    {
        const QString type = query(request, "type");
        // An unknown or missing type counts as zero items, so the answer is an empty container
        // with a total of 0.
        const qsizetype count = type == u"10" ? tracks.size()
            : type == u"9"                    ? albums.size()
            : type == u"8"                    ? artists.size()
                                              : 0;
        // A missing start converts to 0, and a missing size means the rest of the list.
        const qsizetype start = query(request, "X-Plex-Container-Start").toLongLong();
        const qsizetype size = request.query.hasQueryItem(u"X-Plex-Container-Size"_qs)
            ? query(request, "X-Plex-Container-Size").toLongLong()
            : count;
        QString body;
        // With start 40 and size 20 of 45 items, entries 40 to 44 are written. A start past the
        // end writes nothing.
        for (qsizetype i = start; i < std::min(count, start + size); ++i) {
            if (type == u"10")
                body += trackXml(tracks[i]);
            else if (type == u"9")
                body += albumXml(albums[i]);
            else
                body += artistXml(artists[i]);
        }
        // "size" counts this page and "totalSize" the whole list. The lower bound of 0 matters
        // past the end: start 60 and size 20 of 45 would give -15.
        return xml(QStringLiteral("<MediaContainer size=\"%1\" totalSize=\"%2\" offset=\"%3\">%4"
                                  "</MediaContainer>")
                       .arg(std::max<qsizetype>(0, std::min(count, start + size) - start))
                       .arg(count)
                       .arg(start)
                       .arg(body));
    }

    // A logged-in Plex configuration of this server, its resource holding `token`.
    ServerConfig config(const QString &baseUrl) const
    {
        ServerCredential credential;
        credential.username = QStringLiteral("anna");
        credential.password = QStringLiteral("secret");
        // Differs from the default `token`, so a client that sent the account's token instead of
        // the resource's would get 401.
        credential.token = QStringLiteral("account-token");
        PlexResource resource;
        resource.name = QStringLiteral("Attic");
        resource.accessToken = token;
        resource.owned = true;
        ServerConfigOptions options;
        options.username = QStringLiteral("anna");
        options.plexResources = plexResourcesToJson({resource});
        // Must match the name of the resource above.
        options.selectedPlexResourceName = QStringLiteral("Attic");
        return ServerConfig::init({credential},
            {HostInfo{baseUrl + u"/"_qs, false, false, std::nullopt}}, MusicServerType::plex,
            options);
    }

    // The logged-in client of this server through `hub`'s request clients (loopback only), its
    // configuration stored in `settings`.
    std::shared_ptr<PlexService> connect(MusicServiceHub &hub, MusicServerSettings &settings) const
    {
        // Both request clients get the interceptor before the service exists, so it is in place
        // for the service's first request.
        for (const auto &client : {hub.client(), hub.secondClient()})
            client->addInterceptor(std::make_shared<LoopbackOnlyInterceptor>());
        // A device id set by the test is kept.
        if (settings.deviceId.isEmpty())
            settings.deviceId = QStringLiteral("device-1");
        ServerConfig &stored = settings.putServer(config(m_server.baseUrl()));
        // The cast gives null when the hub made no Plex service; null is returned, so callers must
        // check.
        auto service = std::dynamic_pointer_cast<PlexService>(hub.createService(stored));
        if (service)
            service->setLoggedIn(true);
        return service;
    }

    bool allowed(const TestHttpServer::Request &request) const
    {
        // The header wins; the query parameter counts only when the header is missing or empty.
        const QByteArray header = request.header("X-Plex-Token");
        const QString value
            = header.isEmpty() ? query(request, "X-Plex-Token") : QString::fromUtf8(header);
        return value == token;
    }
    static TestHttpServer::Response unauthorized()
    {
        return {401, "<html><body>Unauthorized</body></html>", "text/html", {}};
    }

    // Compared at each request, while config() copies it once. Changing it later refuses clients
    // that still send the old one.
    QString token = QStringLiteral("srv-token");
    QString sectionKey = QStringLiteral("3");
    QString machineIdentifier = QStringLiteral("3f2a9ce1");
    bool refreshing = false;
    // generate() derives the other two lists along with this one. A test that edits them by hand
    // must keep them in step, since each is counted on its own and albumXml() looks up artists
    // here.
    QList<Track> tracks;
    QStringList albums;
    QStringList artists;

private:
    // Not owned; it must outlive the fake.
    TestHttpServer &m_server;
};
