#pragma once

#include "service/custom/version_info.h"
#include "service/model/results.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class HttpCancelToken;

// The lyric APIs the user configures (search and confirmation) and plain song downloads, all
// through the shared HTTP client. Every call answers its neutral value on failure and logs it.
class CustomMusicServiceImpl
{
public:
    struct LyricsQuery
    {
        QString title;
        QString artist;
        QString album;
        std::optional<QString> path;
        qint64 duration = 0; // whole seconds
        int limit = 10;
        QString url;
        std::optional<QString> authorization;
    };
    QCoro::Task<QList<LyricsInfo>> searchLyrics(LyricsQuery query);

    struct Confirmation
    {
        QString title;
        QString artist;
        QString album;
        QString lyrics;
        std::optional<QString> path;
        QString url;
        std::optional<QString> authorization;
        std::optional<QString> lyricsId;
    };
    QCoro::Task<bool> confirmLyrics(Confirmation confirmation);

    // Writes the whole body of `url` to `filePath` (parents created, an existing file
    // replaced). False when cancelled or on any failure, an answer that is text, JSON, XML or
    // HTML or one shorter than its announced length included; the file is then deleted.
    QCoro::Task<bool> downloadSong(
        std::shared_ptr<HttpCancelToken> cancelToken, QString filePath, QString url);
};

// Fixed outside services: the quote of the day for the end of long lists, and the maker's
// version file.
class OfficialWebsiteServiceImpl
{
public:
    // The sentence service's endpoint: a setting of the app with this default.
    static QString defaultHitokotoEndpoint() { return QStringLiteral("https://v1.hitokoto.cn/"); }
    explicit OfficialWebsiteServiceImpl(QString endpoint = defaultHitokotoEndpoint())
        : m_endpoint(std::move(endpoint))
    {
    }
    // One "c" parameter per sentence type letter, in order; none on any failure.
    QCoro::Task<std::optional<QString>> fetchQuote(QStringList types);
    // The newest release from the version file at `address`; none on any failure (logged).
    // Only an https address is asked: over plain http anyone on the way could announce a
    // release of their own.
    QCoro::Task<std::optional<VersionInfo>> fetchLatestVersion(QString address);

private:
    QString m_endpoint;
};
