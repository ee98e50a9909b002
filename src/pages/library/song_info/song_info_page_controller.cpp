/*
 * Presents one song's details as label and value rows, and reloads them on request. load() reads
 * the song of m_itemId through m_reader, keeps it in m_song and signals, then looks for lyrics if
 * the song brought none and signals again. refreshNow() first has the server asked, then takes the
 * same path, renews the cover and announces the song on the event bus. The row getters compute
 * from m_song at each call and also work before it is set, while taps and the detail link need a
 * loaded song. The coroutines hold the controller as a QPointer, as the page can close during a
 * wait.
 */
#include "pages/library/song_info/song_info_page_controller.h"

#include "core/async/error_text.h"
#include "core/event_bus/app_event_bus.h"
#include "core/log/app_logger.h"
#include "core/util/utils.h"
#include "lyrics/lyric_sources.h"
#include "pages/library/song_info/song_info_rules.h"
#include "playback/audio_queue_manager.h"
#include "playback/page_info.h"
#include "service/model/cover_art_ref.h"
#include "service/music_service.h"
#include "service/music_service_hub.h"
#include "service/settings/app_settings.h"
#include "shell/router.h"
#include "store/cache/custom_cache_manager.h"
#include "store/cache/resolve_cover.h"
#include "store/music_service_ext.h"
#include "store/tables/local_song_table.h"
#include "views/actions/shared_actions.h"
#include "views/songs/song_actions.h"
#include "views/songs/song_row_texts.h"
#include "views/toast_host.h"

#include <QCoreApplication>
#include <QDesktopServices>

// g++ 12 may destroy temporaries of a co_await expression twice: every argument of an awaited
// call below is a named local.

namespace {

const QString kTag = QStringLiteral("SongInfoPage");

// Null when there is no hub; loadOf() then treats the song as not found.
std::shared_ptr<MusicService> currentService()
{
    const MusicServiceHub *hub = CurrentInstance<MusicServiceHub>::find();
    return hub ? hub->currentService() : nullptr;
}

// The key is the name by which tapRow() recognizes the row, so the keys of tappable rows must
// agree in both places.
QVariantMap row(
    const QString &key, const QString &label, const QString &value, bool tappable = false)
{
    return {{QStringLiteral("key"), key}, {QStringLiteral("label"), label},
        {QStringLiteral("value"), value}, {QStringLiteral("tappable"), tappable}};
}

QString orNoData(const std::optional<qint64> &n)
{
    return n ? QString::number(*n) : QCoreApplication::translate("SongInfoPage", "No Data");
}

// Decimal text that always has a fractional part (0 is "0.0").
QString decimal(double value)
{
    // Up to twelve significant digits: -7.5 stays "-7.5", 1 becomes "1.0", and a value in exponent
    // form such as "1e-07" gets no suffix.
    QString text = QString::number(value, 'g', 12);
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

// A time that is present but invalid counts as unknown too.
QString dateOrUnknown(const std::optional<QDateTime> &time)
{
    return time && time->isValid() ? formatDate(*time)
                                   : QCoreApplication::translate("SongInfoPage", "Unknown");
}

// The default for m_reader; force is passed on, false from loadOf() and true from refreshNow().
QCoro::Task<std::optional<SongRecord>> readSong(
    std::shared_ptr<MusicService> service, QString itemId, bool force)
{
    co_return co_await MusicServiceExt::songDetailExt(service, itemId, force);
}

} // namespace

SongInfoPageController::SongInfoPageController(QObject *parent)
    : QObject(parent)
    , m_reader(readSong)
    , m_opener([](const QUrl &url) {
        // The address is fully encoded already: opened as it stands, nothing decoded.
        if (!QDesktopServices::openUrl(url))
            logWarning(kTag, QStringLiteral("could not open ") + url.toString(QUrl::FullyEncoded));
    })
{
}

SongInfoPageController::~SongInfoPageController() = default;

// Only stores the id: the rows go on showing m_song until load() has read the new one.
void SongInfoPageController::setItemId(const QString &id)
{
    if (m_itemId == id)
        return;
    m_itemId = id;
    Q_EMIT songChanged();
}

// Lyrics saved locally win over those in the song's own record, and an empty saved text falls
// through to them. fillInLyrics() stores what it fetches as the saved ones.
QString SongInfoPageController::lyricText() const
{
    if (!m_song)
        return {};
    if (m_song->localInfo && m_song->localInfo->savedLyrics
        && !m_song->localInfo->savedLyrics->isEmpty())
        return *m_song->localInfo->savedLyrics;
    return m_song->lyric.value_or(QString());
}

QVariantList SongInfoPageController::basicRows() const
{
    // Before a song is loaded a default record takes its place, so the same rows exist from the
    // start.
    const SongRecord empty;
    const SongRecord &s = m_song ? *m_song : empty;
    const QString artists = s.artists.join(QLatin1Char('/'));
    // Without album artists the song's artists are shown instead: artists A and B give "A/B" in
    // both rows.
    const QString albumArtists
        = s.albumArtists.isEmpty() ? artists : s.albumArtists.join(QLatin1Char('/'));
    // The artist row is tappable only when the joined artist ids hold text, and the lyrics row
    // only when there are lyrics. tapRow() repeats both tests, so they have to change together.
    return {
        row(QStringLiteral("title"), QCoreApplication::translate("SongInfoPage", "Title"), s.title,
            loaded()),
        row(QStringLiteral("album"), QCoreApplication::translate("SongInfoPage", "Album"), s.album,
            loaded()),
        row(QStringLiteral("albumArtist"),
            QCoreApplication::translate("SongInfoPage", "Album Artist"), albumArtists, loaded()),
        row(QStringLiteral("artist"), QCoreApplication::translate("SongInfoPage", "Artist"),
            artists, loaded() && !s.artistIds.join(QLatin1Char('/')).trimmed().isEmpty()),
        row(QStringLiteral("lyrics"), QCoreApplication::translate("SongInfoPage", "Lyrics"),
            lyricText().trimmed().isEmpty()
                ? QCoreApplication::translate("SongInfoPage", "No Data")
                : QCoreApplication::translate("SongInfoPage", "View Lyrics"),
            !lyricText().trimmed().isEmpty()),
        row(QStringLiteral("year"), QCoreApplication::translate("SongInfoPage", "Year"),
            s.year ? QString::number(*s.year)
                   : QCoreApplication::translate("SongInfoPage", "Unknown")),
        row(QStringLiteral("disc"), QCoreApplication::translate("SongInfoPage", "Disc Number"),
            orNoData(s.discNumber)),
        row(QStringLiteral("track"), QCoreApplication::translate("SongInfoPage", "Track Number"),
            orNoData(s.track)),
    };
}

QVariantList SongInfoPageController::extendedRows() const
{
    const SongRecord empty;
    const SongRecord &s = m_song ? *m_song : empty;
    QVariantList rows;
    // The download and cache rows appear only when such a path is known; the rows after them are
    // always there, with a placeholder where text is missing.
    if (s.localInfo && s.localInfo->cachedFilePath)
        rows << row(QStringLiteral("download"),
            QCoreApplication::translate("SongInfoPage", "Download Location"),
            *s.localInfo->cachedFilePath);
    if (m_cachedPath)
        rows << row(QStringLiteral("cache"),
            QCoreApplication::translate("SongInfoPage", "Cached Location"), *m_cachedPath);
    rows << row(QStringLiteral("path"), QCoreApplication::translate("SongInfoPage", "File Path"),
        s.path ? *s.path : QCoreApplication::translate("SongInfoPage", "Unknown"))
         << row(QStringLiteral("size"), QCoreApplication::translate("SongInfoPage", "File Size"),
                formatFileSize(double(s.size), 2))
         << row(QStringLiteral("format"),
                QCoreApplication::translate("SongInfoPage", "File Format"),
                s.suffix ? *s.suffix : QCoreApplication::translate("SongInfoPage", "Unknown"))
         << row(QStringLiteral("duration"), QCoreApplication::translate("SongInfoPage", "Duration"),
                SongInfoRules::formatDuration(s.duration))
         << row(QStringLiteral("bitRate"), QCoreApplication::translate("SongInfoPage", "Bit Rate"),
                QString::number(bitRateKbps(s.bitRate)) + QStringLiteral(" kbps"))
         << row(QStringLiteral("playCount"),
                QCoreApplication::translate("SongInfoPage", "Play Count"),
                QString::number(s.playCount))
         << row(QStringLiteral("lastPlayed"),
                QCoreApplication::translate("SongInfoPage", "Last Played Time"),
                dateOrUnknown(s.lastPlayTime))
         << row(QStringLiteral("created"),
                QCoreApplication::translate("SongInfoPage", "Creation Time"),
                dateOrUnknown(s.createTime));
    return rows;
}

QVariantList SongInfoPageController::replayGainRows() const
{
    const MusicServiceHub *hub = CurrentInstance<MusicServiceHub>::find();
    if (!hub || !hub->currentService())
        return {};
    const MusicServerType type = hub->currentServerType();
    // Servers of other types get an empty list instead of gain rows.
    if (type != MusicServerType::navidrome && type != MusicServerType::audioStation
        && type != MusicServerType::plex)
        return {};
    const SongRecord empty;
    const SongRecord &s = m_song ? *m_song : empty;
    return {
        row(QStringLiteral("albumGain"),
            QCoreApplication::translate("SongInfoPage", "Album Replay Gain"),
            decimal(s.albumGain) + QStringLiteral(" db")),
        row(QStringLiteral("albumPeak"),
            QCoreApplication::translate("SongInfoPage", "Album Peak Amplitude"),
            decimal(s.albumPeak)),
        row(QStringLiteral("trackGain"),
            QCoreApplication::translate("SongInfoPage", "Track Replay Gain"),
            decimal(s.trackGain) + QStringLiteral(" db")),
        row(QStringLiteral("trackPeak"),
            QCoreApplication::translate("SongInfoPage", "Track Peak Amplitude"),
            decimal(s.trackPeak)),
    };
}

// True once a song is loaded and the address setting is not blank. It does not promise a link:
// openDetailLink() still opens nothing when the rules build no address.
bool SongInfoPageController::detailLinkAvailable() const
{
    const AppSettings *app = CurrentInstance<AppSettings>::find();
    const QString address = app ? app->customApi.songDetailUrl.value_or(QString()) : QString();
    return m_song && !address.trimmed().isEmpty();
}

QCoro::Task<void> SongInfoPageController::load()
{
    return loadOf(this);
}

QCoro::Task<void> SongInfoPageController::loadOf(QPointer<SongInfoPageController> self)
{
    if (!self || self->m_itemId.isEmpty())
        co_return;
    std::shared_ptr<MusicService> service = currentService();
    std::optional<SongRecord> song;
    if (service) {
        // The local copy keeps the function alive during the wait, even if the controller is
        // destroyed.
        SongReader reader = self->m_reader;
        const QString id = self->m_itemId;
        try {
            song = co_await reader(service, id, false);
        } catch (...) {
            // The error goes no further: song stays empty, which below means the same as no
            // service or an unknown id.
            logWarning(kTag, errorText(std::current_exception()));
        }
    }
    // The page may have closed during the read, and then it must neither be touched nor popped
    // from the router.
    if (!self)
        co_return;
    if (!song) {
        if (Router *router = Router::currentSlot())
            router->pop();
        showErrorToast(QCoreApplication::translate("SongInfoPage", "Not Found"));
        co_return;
    }
    const CustomCacheManager *cache = CustomCacheManager::currentSlot();
    const AppSettings *app = CurrentInstance<AppSettings>::find();
    const QString transcode = app ? enumName(app->transform.transcodeFormats) : QString();
    // Looked up before the signal below, so that the rows built on it already include the cache
    // row.
    if (cache) {
        if (std::optional<QString> path
            = SongInfoRules::cachedPath(cache->songCacheDirectory(), *song, transcode))
            self->m_cachedPath = path;
    }
    // Signalled before the lyrics are fetched, so the details show without waiting for them; the
    // second signal at the end lets the lyrics row change from "No Data" to "View Lyrics".
    self->m_song = song;
    Q_EMIT self->songChanged();
    const SongRecord loadedSong = *song;
    co_await fillInLyrics(self, loadedSong);
    if (self)
        Q_EMIT self->songChanged();
}

// Fetches and stores lyrics for a song that has none of its own. The song is a copy and self is
// needed only at the end, so the lyrics are saved even if the page closes meanwhile.
QCoro::Task<void> SongInfoPageController::fillInLyrics(
    QPointer<SongInfoPageController> self, SongRecord song)
{
    if (!song.lyric.value_or(QString()).trimmed().isEmpty())
        co_return;
    try {
        LyricsFetch request;
        request.song = song;
        const FetchedLyrics fetched = co_await fetchLyrics(request);
        // Only the first fetched entry counts; when it is blank nothing is saved.
        if (fetched.second.isEmpty() || fetched.second.first().lyric.trimmed().isEmpty())
            co_return;
        // The stored info is read after the fetch and written back whole, so its other fields,
        // such as the path of a downloaded file, are kept.
        SongRecord withInfo = co_await loadLocalInfo(song);
        LocalSongInfo info = withInfo.localInfo.value_or(LocalSongInfo{});
        if (info.lyricsDisabled)
            co_return; // turned off by the user
        // Info created just now does not name its song yet, so the id is set before saving.
        info._id = song._id;
        info.savedLyrics = fetched.second.first().lyric;
        co_await saveLocalSongInfo(info);
        // The page may show another song by now, so the new info is attached only if the ids
        // agree.
        if (self && self->m_song && self->m_song->_id == song._id)
            self->m_song->localInfo = info;
    } catch (...) {
        // Missing lyrics do not spoil the page: the error is logged and loadOf() carries on.
        logWarning(kTag, QStringLiteral("lyrics: ") + errorText(std::current_exception()));
    }
}

QCoro::Task<void> SongInfoPageController::refreshNow()
{
    // Taken before the first wait, so the checks further down can tell whether the page still
    // exists.
    QPointer<SongInfoPageController> self(this);
    if (m_itemId.isEmpty())
        co_return;
    // Without a service the forced read is skipped, and loadOf() below reports the song as not
    // found.
    if (std::shared_ptr<MusicService> service = currentService()) {
        showLoading();
        // This answer only tells whether the song still exists; loadOf() reads it again and fills
        // the page.
        std::optional<SongRecord> song;
        SongReader reader = m_reader;
        const QString id = m_itemId;
        try {
            // Refresh asks the server even outside direct mode.
            song = co_await reader(service, id, true);
        } catch (...) {
            logWarning(kTag, errorText(std::current_exception()));
        }
        // Reached after success and failure alike, since the error was caught above, so the
        // loading display does not outlast the request.
        dismissLoading();
        // Unlike a failed load, a failed refresh does not leave the page: the rows read before
        // stay.
        if (!song) {
            showErrorToast(QCoreApplication::translate("SongInfoPage", "Not Found"));
            co_return;
        }
    }
    if (!self)
        co_return;
    co_await loadOf(self);
    if (!self || !self->m_song)
        co_return;
    // A copy, because m_song can change or vanish while the cover is being fetched.
    const SongRecord song = *self->m_song;
    // A cover that cannot be renewed is only logged, and the change is announced all the same.
    try {
        const CoverArtRef ref = CoverArtRef::forSongRecord(song);
        co_await resolveCover(ref, true);
    } catch (...) {
        logWarning(kTag, QStringLiteral("cover: ") + errorText(std::current_exception()));
    }
    // Comes last, so listeners hear of the song after its cover was dealt with.
    if (CurrentInstance<AppEventBus>::find())
        appEventBus().fire(SongsChangedEvent{QList<SongRecord>{song}});
}

void SongInfoPageController::tapRow(const QString &key)
{
    if (!m_song)
        return;
    const SongRecord &s = *m_song;
    if (key == u"title") {
        SharedActions::copyToClipboard(s.title);
    } else if (key == u"album") {
        PageInfo info;
        info.type = QStringLiteral("album");
        info.pageTitle = s.album;
        // A song without a year is given 1970 in the subtitle.
        info.pageSubTitle = QCoreApplication::translate("SongMenu", "year: ")
            + QString::number(s.year.value_or(1970));
        info.id = s.albumId;
        SongActions::openSongsPage(info);
    } else if (key == u"albumArtist" || key == u"artist") {
        // Only the artist row needs ids of its own; the album artist row skips this test, and both
        // open the song's artists.
        if (key == u"artist" && s.artistIds.join(QLatin1Char('/')).trimmed().isEmpty())
            return;
        SongActions::openSongArtists(s);
    } else if (key == u"lyrics") {
        if (lyricText().trimmed().isEmpty())
            return;
        // The id is percent-encoded so that its characters cannot be read as part of the route:
        // "a&b" travels as "a%26b".
        if (Router *router = Router::currentSlot())
            router->push(QStringLiteral("/lyrics_info?id=")
                + QString::fromLatin1(QUrl::toPercentEncoding(s.id)));
    }
}

void SongInfoPageController::openDetailLink()
{
    if (!m_song)
        return;
    const AppSettings *app = CurrentInstance<AppSettings>::find();
    if (!app)
        return;
    // A missing address or song path goes in as empty text; without a resulting address nothing is
    // opened.
    const std::optional<QUrl> url
        = SongInfoRules::detailLink(app->customApi.songDetailUrl.value_or(QString()),
            app->customApi.songDetailPathRegex, m_song->path.value_or(QString()));
    // Calling an empty std::function would throw, so the opener is tested too.
    if (url && m_opener)
        m_opener(*url);
}
