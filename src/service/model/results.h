#pragma once

#include "service/model/entities.h"

struct XmlElement;
class QJsonObject;

#include <QList>
#include <QString>

#include <chrono>
#include <optional>

// One page of a list operation.
template <typename T> struct PagedResult
{
    QList<T> items;
    std::optional<qint64> total; // none when the server does not say
    qint64 page = 1; // counted from 1
    qint64 pageSize = 0;
    // Items of the server's answer that could not be read and are not in `items`. Whether
    // more pages follow is judged by what the server sent, so a left-out item never ends a
    // paged read (or a sync) early.
    qint64 leftOut = 0;

    // How many items the server's answer held.
    qint64 answered() const { return items.size() + leftOut; }
    // The one paging rule: more pages follow when the size is above 0 and either the total is
    // known, not yet reached and the page came back full, or the total is unknown and the page
    // held anything.
    bool hasMore() const
    {
        if (pageSize <= 0)
            return false;
        if (total)
            return page * pageSize < *total && answered() >= pageSize;
        return answered() > 0;
    }

    // The answer to a query the server kind cannot serve: nothing, page 1, no total.
    static PagedResult empty(qint64 pageSize) { return {{}, std::nullopt, 1, pageSize}; }

    bool operator==(const PagedResult &) const = default;
};

struct SearchResult
{
    QList<Song> songs;
    QList<Album> albums;
    QList<Artist> artists;

    bool operator==(const SearchResult &) const = default;
};

// One lyric text from one source.
struct LyricsInfo
{
    std::optional<QString> title;
    std::optional<QString> artist;
    std::optional<QString> id;
    QString plugin; // "Navidrome API", "OpenSubsonic API"...
    QString lyric; // LRC or plain

    bool operator==(const LyricsInfo &) const = default;
    QString toString() const;
};

struct MSUser
{
    QString username;
    bool admin = false;

    bool operator==(const MSUser &) const = default;
    QString toString() const;
};

struct ScanStatus
{
    bool scanning = false;
    std::optional<qint64> count;
    qint64 folderCount = 0;
    std::optional<QDateTime> lastScan;

    bool operator==(const ScanStatus &) const = default;
    QString toString() const;
};

struct MusicServerInfo
{
    std::optional<QString> status;
    std::optional<QString> type;
    std::optional<QString> serverVersion;
    std::optional<QString> version;
    std::optional<ScanStatus> scanStatus;

    bool operator==(const MusicServerInfo &) const = default;
    QString toString() const;
    // The stored form of the configuration's "info": status, version, type, serverVersion,
    // scanStatus (scanning, count, folderCount, lastScan in ms since the epoch); none as null.
    nlohmann::ordered_json toJson() const;
};

// One library section of a server.
struct MSSection
{
    QString key;
    QString type;
    QString title;
    bool refreshing = false;
    std::optional<QDateTime> scannedAt;

    bool operator==(const MSSection &) const = default;
    QString toString() const;
    // The stored form in the configuration's "sections": key, type, title, refreshing and
    // scannedAt (ms since the epoch, or null).
    nlohmann::ordered_json toJson() const;
    // Reads the stored list leniently: entries that are not objects are skipped.
    static QList<MSSection> listFromJson(const nlohmann::ordered_json &json);
};

// The play state a service last reported to its server.
struct PlayingSession
{
    QString itemId;
    bool isPlaying = false;
    bool submission = false;
    std::chrono::milliseconds position{0};
    double speed = 1.0;

    bool operator==(const PlayingSession &) const = default;
    QString toString() const;
};

// 1 when version a is later than b, -1 when earlier, 0 when equal. Versions are dot-separated
// numbers; a missing part counts as 0 (1.2 equals 1.2.0) and a part that is not a number reads
// as 0, so a server's odd version text never breaks the caller.
int compareVersions(const QString &a, const QString &b);
