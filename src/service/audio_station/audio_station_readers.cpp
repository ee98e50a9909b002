/*
 * Builds the app's song, album, artist, playlist, folder, genre and login records from web API
 * JSON, and joins cookies for later requests. The small helpers in the unnamed namespace set the
 * policy: an absent or null member gives no value, and a member of the wrong kind throws through
 * wrongKind. Each reader then chooses between a default and a required value. Ids of albums and
 * artists are digests of names, so the readers must hash the same texts for records to link up.
 */
#include "service/audio_station/audio_station_readers.h"

#include "core/util/utils.h"
#include "service/model/json_scalar_text.h"
#include "service/model/model_read_error.h"

#include <QJsonValue>

#include <cmath>

namespace {

// Keeps the two hashed parts apart: without it, "ab" with "c" and "a" with "bc" would give the
// same album id.
const QChar unitSeparator(0x1F);

[[noreturn]] void wrongKind(const char *what, const char *key)
{
    throw ModelReadError(
        QLatin1String(what) % u": \"" % QLatin1String(key) % u"\" missing or of the wrong type");
}

// A missing key and an explicit null are treated the same throughout the helpers.
bool absent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

// An empty text is returned as a value, not as none; callers that care test for it themselves.
std::optional<QString> text(const QJsonObject &json, const char *key, const char *what)
{
    const QJsonValue value = json.value(QLatin1String(key));
    if (absent(value))
        return std::nullopt;
    if (!value.isString())
        wrongKind(what, key);
    return value.toString();
}

QString requiredText(const QJsonObject &json, const char *key, const char *what)
{
    const auto value = text(json, key, what);
    if (!value)
        wrongKind(what, key);
    return *value;
}

// A whole number; the web API sends some numbers as texts, which are read too.
std::optional<qint64> integer(const QJsonObject &json, const char *key, const char *what)
{
    const QJsonValue value = json.value(QLatin1String(key));
    if (absent(value))
        return std::nullopt;
    if (value.isString()) {
        // A text that yields no number throws instead of falling back to the caller's default.
        if (const auto parsed = tryParseIntOrNull(value.toString().trimmed()))
            return parsed;
        wrongKind(what, key);
    }
    if (!value.isDouble())
        wrongKind(what, key);
    const double number = value.toDouble();
    // 3.0 reads as 3, while 3.5 throws. The limit lies just below 2^53, beyond which a double can
    // no longer hold every whole number, and it keeps the cast to qint64 in range.
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > 9.0e15)
        wrongKind(what, key);
    return qint64(number);
}

// An absent object becomes an empty one, so lookups inside it find nothing and take their own
// defaults.
QJsonObject object(const QJsonObject &json, const char *key, const char *what)
{
    const QJsonValue value = json.value(QLatin1String(key));
    if (absent(value))
        return {};
    if (!value.isObject())
        wrongKind(what, key);
    return value.toObject();
}

// Replay-gain tags are decimal texts; a text that is no number reads as 0.
double gain(const QJsonObject &tags, const char *key)
{
    const QJsonValue value = tags.value(QLatin1String(key));
    if (absent(value))
        return 0.0;
    if (value.isDouble())
        return std::isfinite(value.toDouble()) ? value.toDouble() : 0.0;
    if (!value.isString())
        wrongKind("song", key);
    bool ok = false;
    // "-7.35" reads as -7.35, but "-7.35 dB" does not parse and gives 0.
    const double number = value.toString().trimmed().toDouble(&ok);
    return ok && std::isfinite(number) ? number : 0.0;
}

// One name as a list of names with their ids; an empty name is no name.
void oneName(const std::optional<QString> &name, QStringList &names, QStringList &ids)
{
    // Leaves both lists as they were, so names and ids stay equal in length.
    if (!name || name->isEmpty())
        return;
    // The name is not split: "A, B" stays one artist with one id.
    names = QStringList{*name};
    ids = QStringList{md5Hex(*name)};
}

} // namespace

QString audioStationAlbumId(const QString &albumArtist, const QString &album)
{
    return md5Hex(albumArtist % unitSeparator % album);
}

AudioStationToken audioStationTokenFromLogin(const QJsonObject &data)
{
    AudioStationToken token;
    token.sid = requiredText(data, "sid", "login");
    token.did = text(data, "did", "login");
    // An empty "did" is treated as missing, so "device_id" gets its turn. The check after it turns
    // an empty "device_id" into none as well.
    if (!token.did || token.did->isEmpty())
        token.did = text(data, "device_id", "login");
    if (token.did && token.did->isEmpty())
        token.did.reset();
    return token;
}

Song songFromAudioStation(const QJsonObject &json, qint64 position, const QString &serverId)
{
    const char *what = "song";
    Song song;
    song.setOrigin(MusicServerType::audioStation, serverId);
    // Missing, null and empty ids all become the empty text here and meet the same error below.
    song.id = text(json, "id", what).value_or(QString());
    // A song without an id can be neither played nor stored (its row key would name nothing).
    if (song.id.isEmpty())
        throw ModelReadError(QStringLiteral("song: \"id\" missing"));
    song.title = text(json, "title", what).value_or(QString());
    song.type = text(json, "type", what).value_or(QString());
    song.path = text(json, "path", what);

    // Without "additional" the tag and audio objects are empty too, and the song is built from
    // defaults.
    const QJsonObject additional = object(json, "additional", what);
    const QJsonObject tags = object(additional, "song_tag", what);
    const QJsonObject audio = object(additional, "song_audio", what);

    // A song without an album tag is on no album, and still a song.
    song.album = text(tags, "album", what).value_or(QString());
    // The unmodified tag goes into the album id, even when empty. albumFromAudioStation hashes its
    // tag the same way; changing one side alone would separate songs from their album.
    const QString albumArtist = text(tags, "album_artist", what).value_or(QString());
    song.albumId = audioStationAlbumId(albumArtist, song.album);
    oneName(text(tags, "artist", what), song.artists, song.artistIds);
    oneName(albumArtist, song.albumArtists, song.albumArtistIds);
    song.discNumber = integer(tags, "disc", what).value_or(0);
    song.track = integer(tags, "track", what).value_or(0);
    // 0 is the web API's "unknown year".
    if (const auto year = integer(tags, "year", what); year && *year != 0)
        song.year = year;
    song.trackGain = gain(tags, "rg_track_gain");
    song.trackPeak = gain(tags, "rg_track_peak");
    song.albumGain = gain(tags, "rg_album_gain");
    song.albumPeak = gain(tags, "rg_album_peak");

    // Absent sizes and times stay 0. The bit rate is divided as a whole number, so 320500 becomes
    // 320.
    song.size = integer(audio, "filesize", what).value_or(0);
    song.suffix = text(audio, "container", what).value_or(QStringLiteral("mp3"));
    song.duration = integer(audio, "duration", what).value_or(0);
    // Bits per second on the wire, kbit/s in the record.
    song.bitRate = integer(audio, "bitrate", what).value_or(0) / 1000;

    // The rating sits one level down, as in {"rating": 4}. Null or absent leaves the record's
    // rating alone, and an object without a number sets 0.
    const QJsonValue rating = additional.value(QStringLiteral("song_rating"));
    if (!absent(rating)) {
        if (!rating.isObject())
            wrongKind(what, "song_rating");
        song.rating = integer(rating.toObject(), "rating", what).value_or(0);
    }
    // The web API has no favourite mark: the top rating stands for it.
    if (song.rating == 5)
        song.starred = QDateTime::currentDateTime();
    // Position 90 becomes 01:30 on 1 January 1970, and position 91 one minute later.
    song.createTime
        = QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime).addSecs(position * 60);
    // Runs last, once the fields above are filled in.
    song.computeSortKeys();
    return song;
}

Album albumFromAudioStation(const QJsonObject &json, const QString &serverId)
{
    const char *what = "album";
    Album album;
    album.setOrigin(MusicServerType::audioStation, serverId);
    const QJsonValue name = json.value(QStringLiteral("name"));
    if (!absent(name) && !name.isString())
        wrongKind(what, "name");
    album.title = name.toString();
    // The id takes the album artist tag and the name as the songs carry them (an absent name is
    // the empty one), so an album and its songs agree; the shown artist falls back to the name
    // the server displays.
    const QString albumArtist = text(json, "album_artist", what).value_or(QString());
    // With an empty tag and a display artist "X", the id is still hashed from the empty tag,
    // although the album shows "X".
    album.id = audioStationAlbumId(albumArtist, album.title);
    QString shown = albumArtist;
    if (shown.isEmpty())
        shown = text(json, "display_artist", what).value_or(QString());
    oneName(shown, album.artists, album.artistIds);
    album.albumArtists = album.artists;
    album.albumArtistIds = album.artistIds;
    if (const auto year = integer(json, "year", what); year && *year != 0)
        album.year = year;
    // Covers of albums are asked for by name.
    album.coverArtId = album.title;
    // The time of reading, unlike a song's creation time, which encodes its list position.
    album.createdTime = QDateTime::currentDateTime();
    album.computeSortKeys();
    return album;
}

Artist artistFromAudioStation(const QJsonObject &json, const QString &serverId)
{
    Artist artist;
    artist.setOrigin(MusicServerType::audioStation, serverId);
    const QJsonValue name = json.value(QStringLiteral("name"));
    if (!absent(name) && !name.isString())
        wrongKind("artist", "name");
    // Hashed from the received name before the placeholder is chosen, so "[Unknown]" never enters
    // the id.
    artist.itemId = md5Hex(jsonScalarText(name));
    const QString text = name.toString();
    artist.name = text.isEmpty() ? QStringLiteral("[Unknown]") : text;
    // An empty name is passed on as none, so the index letter is not taken from the placeholder's
    // bracket.
    artist.indexLetter = artistIndexLetter(text.isEmpty() ? std::nullopt : std::optional(text));
    return artist;
}

Playlist playlistFromAudioStation(
    const QJsonObject &json, const QString &owner, const QString &serverId)
{
    Playlist playlist;
    playlist.setOrigin(MusicServerType::audioStation, serverId);
    // A playlist may lack an id, but a missing or null name throws on the next line.
    playlist.itemId = text(json, "id", "playlist").value_or(QString());
    playlist.name = requiredText(json, "name", "playlist");
    // The user's list of shared songs has a built-in name; it is shown the same in every
    // language.
    if (playlist.name == QLatin1String("__SYNO_AUDIO_SHARED_SONGS__"))
        playlist.name = QStringLiteral("共享歌曲");
    playlist.created = playlist.updated = QDateTime::currentDateTime();
    playlist.owner = owner;
    playlist.isPublic = false;
    return playlist;
}

MediaFolder folderFromAudioStation(
    const QJsonObject &json, bool markPersonal, const QString &serverId)
{
    MediaFolder folder;
    folder.setOrigin(MusicServerType::audioStation, serverId);
    folder.id = text(json, "id", "folder").value_or(QString());
    // This flag has no default: absent or null throws, even when markPersonal is false.
    const QJsonValue personal = json.value(QStringLiteral("is_personal"));
    if (!personal.isBool())
        wrongKind("folder", "is_personal");
    folder.title = jsonScalarText(json.value(QStringLiteral("title")));
    if (personal.toBool() && markPersonal)
        folder.title += QStringLiteral(" (home)");
    folder.path = requiredText(json, "path", "folder");
    return folder;
}

Genre genreFromAudioStation(const QJsonObject &json, const QString &serverId)
{
    const QString name = requiredText(json, "name", "genre");
    // The name is passed twice, since the record is built from that text alone.
    return Genre(MusicServerType::audioStation, serverId, name, name);
}

std::optional<QString> audioStationCookieText(const QList<QByteArray> &setCookieValues)
{
    QString cookies;
    for (const QByteArray &header : setCookieValues) {
        for (const QByteArray &value : header.split('\n')) {
            // Cuts off the attributes: "id=abc; path=/" and "x=1" together give "id=abc;x=1;".
            // Trimming also removes a CR at the end of a line, so such a pair is not refused
            // below.
            const QByteArray pair
                = value.left(value.indexOf(';') < 0 ? value.size() : value.indexOf(';')).trimmed();
            if (pair.isEmpty())
                continue;
            // The cast matters where char is signed: bytes from 0x80 up would be negative and
            // count as control characters, refusing UTF-8 values.
            const bool unsafe = std::any_of(pair.begin(), pair.end(),
                [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
            if (unsafe)
                continue;
            cookies += QString::fromUtf8(pair) % QLatin1Char(';');
        }
    }
    // Also none when every pair was empty or refused.
    return cookies.isEmpty() ? std::nullopt : std::optional(cookies);
}
