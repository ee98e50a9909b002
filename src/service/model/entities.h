#pragma once

#include "service/model/enums.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <tuple>
#include <typeinfo>

// The entity records every server client answers with. They are values: readers fill a fresh
// record per answer item and nobody changes it afterwards.
//
// The stored song record (`SongRecord`) derives from `Song` (the other stored records hold their
// entity), and a stored record never equals the service record it was made from (nor a
// sibling): equality first checks the runtime class. That is why the records are polymorphic (a virtual destructor) although they have no
// virtual behaviour of their own.

// Fields every entity record carries first: which kind of server produced it, which
// configuration and which library section ("default" where the server has none).
struct LibraryItem
{
    QString serverType;
    QString serverId;
    QString sectionId = QStringLiteral("default");

    LibraryItem() = default;
    LibraryItem(const LibraryItem &) = default;
    LibraryItem(LibraryItem &&) = default;
    LibraryItem &operator=(const LibraryItem &) = default;
    LibraryItem &operator=(LibraryItem &&) = default;
    virtual ~LibraryItem() = default;

    // Sets the three fields at once (the readers' first step).
    void setOrigin(MusicServerType type, const QString &server,
        const QString &section = QStringLiteral("default"));

protected:
    bool sameClass(const LibraryItem &other) const { return typeid(*this) == typeid(other); }
    auto originFields() const { return std::tie(serverType, serverId, sectionId); }
};

struct Song : LibraryItem
{
    QString id;
    QString title;
    std::optional<QString> subtitle;
    QString album;
    QStringList artists;
    QStringList albumArtists;
    std::optional<qint64> discNumber;
    std::optional<QString> discSubtitle;
    std::optional<qint64> track;
    std::optional<qint64> year;
    std::optional<QString> coverArtId;
    qint64 size = 0;
    std::optional<QString> contentType;
    std::optional<QString> suffix;
    std::optional<QDateTime> starred;
    qint64 duration = 0; // whole seconds
    qint64 bitRate = 0; // kbit/s
    std::optional<QString> path;
    qint64 playCount = 0;
    std::optional<QDateTime> createTime;
    QString albumId;
    QStringList artistIds;
    QStringList albumArtistIds;
    QString type;
    std::optional<QDateTime> lastPlayTime;
    std::optional<QString> lyric;
    qint64 rating = 0;
    std::optional<QString> titleAlpha;
    std::optional<QString> artistAlpha;
    std::optional<QString> albumAlpha;
    std::optional<QString> removeId;
    double albumPeak = 0.0;
    double trackPeak = 0.0;
    double albumGain = 0.0;
    double trackGain = 0.0;
    bool canDelete = false;
    bool missing = false;
    std::optional<QString> mediaSourceId;
    std::optional<qint64> index;
    std::optional<qint64> playbackPosition;

    // Computes titleAlpha, artistAlpha and albumAlpha; every song reader calls it last.
    Song &computeSortKeys();

    // Songs are one item on the server: the same id is the same song, whatever else differs.
    bool operator==(const Song &other) const { return sameClass(other) && id == other.id; }

    QString toString() const;
};

inline size_t qHash(const Song &song, size_t seed = 0) noexcept
{
    return qHash(song.id, seed);
}

struct Album : LibraryItem
{
    QString id;
    QString title;
    QStringList artists;
    QStringList albumArtists;
    std::optional<qint64> year;
    std::optional<QString> coverArtId;
    double rating = 0.0;
    std::optional<QDateTime> starred;
    qint64 duration = 0;
    QDateTime createdTime;
    QStringList artistIds;
    QStringList albumArtistIds;
    qint64 songCount = 0;
    std::optional<QString> titleAlpha;
    std::optional<QString> artistAlpha;
    bool supportResume = false;

    // Computes titleAlpha and artistAlpha; every album reader calls it last.
    Album &computeSortKeys();

    bool operator==(const Album &other) const;

    QString toString() const;

private:
    auto fields() const
    {
        return std::tuple_cat(originFields(),
            std::tie(id, title, artists, albumArtists, year, coverArtId, rating, starred, duration,
                createdTime, artistIds, albumArtistIds, songCount, titleAlpha, artistAlpha,
                supportResume));
    }
};

struct Artist : LibraryItem
{
    QString itemId;
    QString name;
    std::optional<QString> biography;
    qint64 albumCount = 0;
    std::optional<qint64> songCount;
    std::optional<qint64> playCount;
    std::optional<qint64> rating;
    std::optional<double> size;
    std::optional<QString> artistImageUrl;
    QString indexLetter = QStringLiteral("#");
    std::optional<QDateTime> playDate;
    std::optional<QDateTime> starred;
    std::optional<QList<Artist>> similarArtists;

    bool operator==(const Artist &other) const;

    QString toString() const;
};

struct Playlist : LibraryItem
{
    QString itemId;
    QString name;
    std::optional<QString> coverArtId;
    qint64 songCount = 0;
    qint64 duration = 0;
    std::optional<QString> rules; // smart playlist rules as JSON text
    bool isPublic = false; // the protocol's "public"
    std::optional<QString> comment;
    std::optional<QString> owner;
    QDateTime created;
    QDateTime updated;

    bool operator==(const Playlist &other) const;

    QString toString() const;

private:
    auto fields() const
    {
        return std::tuple_cat(originFields(),
            std::tie(itemId, name, coverArtId, songCount, duration, rules, isPublic, comment, owner,
                created, updated));
    }
};

struct Genre : LibraryItem
{
    QString itemId;
    QString title;
    QString titleAlpha;
    qint64 songCount = 0;
    qint64 albumCount = 0;

    Genre() = default;
    // Computes titleAlpha from the title.
    Genre(MusicServerType type, const QString &serverId, const QString &itemId,
        const QString &title, qint64 songCount = 0, qint64 albumCount = 0,
        const QString &sectionId = QStringLiteral("default"));

    bool operator==(const Genre &other) const { return sameClass(other) && itemId == other.itemId; }

    // Keys in this order: serverType, serverId, sectionId, itemId, title, songCount, albumCount.
    nlohmann::ordered_json toJson() const;
    QString toString() const;
};

inline size_t qHash(const Genre &genre, size_t seed = 0) noexcept
{
    return qHash(genre.itemId, seed);
}

struct RadioStation : LibraryItem
{
    QString id;
    QString name;
    QString homePageUrl;
    QString streamUrl;

    bool operator==(const RadioStation &other) const
    {
        return sameClass(other) && originFields() == other.originFields() && id == other.id
            && name == other.name && homePageUrl == other.homePageUrl
            && streamUrl == other.streamUrl;
    }

    QString toString() const;
};

// A music folder or library view of a server.
struct MediaFolder : LibraryItem
{
    QString id;
    QString title;
    QString path;

    bool operator==(const MediaFolder &other) const
    {
        return sameClass(other) && originFields() == other.originFields() && id == other.id
            && title == other.title && path == other.path;
    }

    QString toString() const;
};

// The index letter of an artist name: "A" to "Z" from the short pinyin of its first character,
// else "#".
QString artistIndexLetter(const std::optional<QString> &name);

// Sort key of a song title: digit runs padded to ten digits so that "Track 7" sorts before
// "Track 10"; then short pinyin, lower case.
QString songTitleSortKey(const QString &title);
// Sort key of a name (album title, genre): short pinyin, lower case.
QString nameSortKey(const QString &name);
// Sort key of a list of artist names: the names joined with no separator, short pinyin, lower
// case.
QString artistsSortKey(const QStringList &artists);

// Orders genres by titleAlpha, code unit by code unit.
int compareGenreKeys(const Genre &a, const Genre &b);
