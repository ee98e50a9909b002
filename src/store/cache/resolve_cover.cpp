/*
 * Finds a cover by trying up to two addresses, one from the item's service and one built from the
 * user's cover API settings, in the order those settings choose. Each address goes through the
 * same fetch step, which can first drop the cached copy and which refuses text-like answers. The
 * second source is tried only when the first gives no file.
 */
#include "store/cache/resolve_cover.h"

#include "service/music_service.h"
#include "service/settings/app_settings.h"
#include "store/cache/cover_cache_key.h"
#include "store/cache/custom_cache_manager.h"

#include <QUrl>
#include <QUrlQuery>

namespace {

// Answers that are no picture (an error page saved as text).
// Answers that are no picture: error pages, and the error documents that Subsonic servers send
// with status 200 for a cover they do not have (XML or JSON).
const QStringList kRefusedExtensions{QStringLiteral(".txt"), QStringLiteral(".html"),
    QStringLiteral(".xml"), QStringLiteral(".json")};

bool customAllowedFor(CoverType type, const CustomApiSettings &custom)
{
    switch (type) {
    case CoverType::album:
        return custom.requestAlbumCover;
    case CoverType::artist:
        return custom.requestArtistImage;
    case CoverType::playlist:
        return false;
    case CoverType::song:
        return true;
    }
    return false;
}

std::optional<QString> customCoverUrl(const CoverArtRef &ref, const CustomApiSettings &custom)
{
    if (!custom.coverUrl || custom.coverUrl->isEmpty())
        return std::nullopt;
    QUrl url(*custom.coverUrl);
    QUrlQuery query(url);
    // Replaces a parameter instead of adding a second one: "?artist=x&size=500" keeps its size and
    // gets a new artist. A missing value is sent empty. Encoding comes first so that a title like
    // "A&B" goes in as "A%26B" and doesn't split the query.
    const auto set = [&query](const QString &key, const std::optional<QString> &value) {
        query.removeAllQueryItems(key);
        query.addQueryItem(
            key, QString::fromLatin1(QUrl::toPercentEncoding(value.value_or(QString()))));
    };
    set(QStringLiteral("artist"), ref.artist);
    if (ref.coverType == CoverType::album)
        set(QStringLiteral("album"), ref.album);
    if (ref.coverType == CoverType::song) {
        set(QStringLiteral("title"), ref.title);
        set(QStringLiteral("album"), ref.album);
        set(QStringLiteral("path"), ref.path);
    }
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

HttpHeaders customHeaders(const CustomApiSettings &custom)
{
    HttpHeaders headers;
    headers.set("Authorization", custom.authentication.value_or(QString()).toUtf8());
    return headers;
}

QCoro::Task<std::optional<QString>> serverCoverUrl(
    std::shared_ptr<MusicService> service, CoverArtRef ref)
{
    CoverUrlQuery query;
    query.itemId = ref.itemId;
    query.album = ref.album;
    query.artist = ref.artist;
    query.coverArtId = ref.coverArtId;
    query.type = ref.coverType;
    co_return co_await service->coverUrl(query);
}

QCoro::Task<std::optional<QString>> fetch(QString url, bool evict, HttpHeaders headers = {})
{
    // The removal has to finish before the fetch, which could otherwise answer from the old copy.
    // Only addresses that are really tried lose their entry.
    if (evict)
        co_await evictCover(coverCacheKey(url));
    co_return co_await fetchCoverFile(url, kRefusedExtensions, headers);
}

} // namespace

QCoro::Task<CoverResult> resolveCover(CoverArtRef ref, bool evict)
{
    const std::shared_ptr<MusicService> service = ref.service();
    if (!service)
        co_return CoverResult{};
    const CustomApiSettings &custom = AppSettings::instance().customApi;
    const bool customAllowed = customAllowedFor(ref.coverType, custom);
    const std::optional<QString> customUrl = customCoverUrl(ref, custom);
    // Without a custom address this is true whatever the preference says, so the code after the
    // server-first branch can dereference customUrl.
    const bool serverFirst = !customUrl || custom.preferServerApi;

    if (serverFirst) {
        std::optional<QString> url = co_await serverCoverUrl(service, ref);
        std::optional<QString> file;
        if (url)
            file = co_await fetch(*url, evict);
        if (!file && customUrl && customAllowed) {
            file = co_await fetch(*customUrl, evict, customHeaders(custom));
            // The address follows the last fetch tried, even if that gave no file, so the result
            // can hold an address without a file.
            url = customUrl;
        }
        co_return CoverResult{url, file};
    }

    if (customAllowed) {
        const std::optional<QString> file
            = co_await fetch(*customUrl, evict, customHeaders(custom));
        if (file)
            co_return CoverResult{customUrl, file};
    }
    // Reached when the custom source isn't allowed for this type, as with playlists, or gave no
    // file.
    const std::optional<QString> url = co_await serverCoverUrl(service, ref);
    if (!url)
        co_return CoverResult{};
    const std::optional<QString> file = co_await fetch(*url, evict);
    co_return CoverResult{url, file};
}
