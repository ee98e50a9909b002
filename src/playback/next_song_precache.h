#pragma once

#include "core/event_bus/app_event_bus.h"
#include "playback/proxy/proxy_stream_source.h"
#include "playback/stream_source.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <utility>

class AudioQueueManager;
class CustomCacheManager;
class HttpCancelToken;

// Copies the next song of the queue into the song cache while the current one plays: each
// time the proxy has served the current song to its end, the next one is downloaded to
// "<cache file>.temp" and renamed into place when the copy is whole, unless the player has
// meanwhile fetched that song itself. The lyric embedded in the copy goes out as a
// LyricsUpdateEvent.
class NextSongPrecache : public QObject
{
    Q_OBJECT
public:
    // Writes `url` into `file`; true when the whole answer was written.
    using Downloader = std::function<QCoro::Task<bool>(
        std::shared_ptr<HttpCancelToken> cancelToken, QString file, QString url)>;

    struct Options
    {
        // Unset: the custom music service's download.
        Downloader download;
        // Unset: the URL the item's music service builds.
        StreamUrlFunction streamUrl;
    };

    // `queue` (the player's) must outlive this object.
    explicit NextSongPrecache(
        AudioQueueManager &queue, Options options = {}, QObject *parent = nullptr);
    ~NextSongPrecache() override;

    // Removes the ".temp" copies a previous run left in `caches` and follows SongCachedEvent on
    // `bus`.
    void start(CustomCacheManager &caches, AppEventBus &bus);

    QCoro::Task<void> precacheNextSong(SongCachedEvent event);

    // The copy of a song in progress or done: its file and its cancel token.
    std::optional<QString> copyOf(const QString &songId) const;

private:
    AudioQueueManager &m_queue;
    Options m_options;
    EventSubscription m_subscription;
    std::map<QString, std::pair<QString, std::shared_ptr<HttpCancelToken>>> m_copies;
};
