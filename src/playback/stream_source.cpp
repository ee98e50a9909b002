/*
 * Decides which local file belongs to a queue item, which quality to stream it in and which URL to
 * fetch. Settings are read at each call, so the answer for the same item can change between calls.
 * The cache path of an item without a file depends on the same quality function as the URL, which
 * ties the expected suffix to what the server is asked for.
 */
#include "playback/stream_source.h"

#include "core/net/network_type.h"
#include "playback/player_manager.h"
#include "service/config/music_server_settings.h"
#include "service/model/cover_art_ref.h"
#include "service/music_service.h"
#include "service/music_service_hub.h"
#include "service/settings/app_settings.h"
#include "store/cache/custom_cache_manager.h"

#include <QDir>

#include <QFileInfo>
#include <algorithm>

QString audioCacheFilePath(const AudioInfo &item)
{
    const CustomCacheManager &cache = CustomCacheManager::instance();
    if (item.cachedFilePath && !item.cachedFilePath->isEmpty()) {
        const QString stored = QDir(cache.musicSaveDirectory()).filePath(*item.cachedFilePath);
        if (QFileInfo(stored).isFile())
            return stored;
    }
    const QDir dir(cache.songCacheDirectory());
    // The suffix and the id become a file name: only the safe suffix form is used.
    const QString suffix = safeAudioSuffix(std::nullopt, item.suffix);
    const QString format = enumName(AppSettings::instance().transform.transcodeFormats);
    // fileName() drops any directory part, so an id "a/b" becomes the name "b" in the cache
    // directory.
    const QString name = QFileInfo(item.id).fileName();
    const QString original = dir.filePath(name + QLatin1Char('.') + suffix);
    // With suffix flac and format mp3 there are two candidate names, and an existing flac wins;
    // with equal names there is nothing more to look up.
    if (QFileInfo(original).isFile() || suffix == format)
        return original;
    const QString transcoded = dir.filePath(name + QLatin1Char('.') + format);
    if (QFileInfo(transcoded).isFile())
        return transcoded;
    // Neither file exists, so this names the one a new copy would get: the item's own suffix at
    // origin quality, else the transcode format.
    return audioStreamQuality(item) == AudioQuality::origin ? original : transcoded;
}

// The item isn't consulted. DLNA compatible mode comes first, then the quality of the current
// server's active host, then the network's setting.
AudioQuality audioStreamQuality(const AudioInfo &)
{
    const TransformSettings &transform = AppSettings::instance().transform;
    const PlayerManager *manager = playerManager();
    if (manager && manager->currentType() == PlayerType::dlna && transform.dlnaCompatibleMode)
        return AudioQuality::high;
    MusicServiceHub *hub = CurrentInstance<MusicServiceHub>::find();
    MusicServerSettings *servers = hub ? hub->settings() : nullptr;
    if (ServerConfig *config = servers ? servers->currentServer() : nullptr) {
        const std::shared_ptr<MusicService> service = hub->currentService();
        // A negative index, or no service, means the first host; an index past the end falls
        // through to the network's setting.
        const size_t index = service ? static_cast<size_t>(std::max(0, service->hostIndex())) : 0;
        if (index < config->hosts.size() && config->hosts[index].audioQuality)
            return *config->hosts[index].audioQuality;
    }
    return currentNetworkType() == NetworkType::mobile ? transform.ngOnlineAudioQuality
                                                       : transform.wifiOnlineAudioQuality;
}

QCoro::Task<std::optional<QString>> audioStreamUrl(AudioInfo item)
{
    CoverArtRef ref;
    ref.serverId = item.serverId;
    const std::shared_ptr<MusicService> service = item.serverId.isEmpty() ? nullptr : ref.service();
    if (!service)
        co_return std::nullopt;
    StreamUrlQuery query;
    query.songId = item.itemId;
    query.format = AppSettings::instance().transform.transcodeFormats;
    query.mediaSourceId = item.mediaSourceId;
    query.quality = audioStreamQuality(item);
    co_return std::optional<QString>(co_await service->streamUrl(query));
}
