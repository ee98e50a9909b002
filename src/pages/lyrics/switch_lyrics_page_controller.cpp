/*
 * Searches lyric candidates for one song, previews them against the playback position and stores
 * the chosen one. A query map names the song: its id finds the local record and the playing item,
 * its itemId finds the song at the service. searchNow() fills m_results and m_models side by side,
 * so one index counts into both. Storing and disabling write the local row, fire a
 * LyricsUpdateEvent and pop the page at the end; they work on a copy of the query, as the page may
 * go away meanwhile.
 */
#include "pages/lyrics/switch_lyrics_page_controller.h"

#include "core/async/detached.h"
#include "core/async/error_text.h"
#include "core/event_bus/app_event_bus.h"
#include "core/log/app_logger.h"
#include "lyrics/lrc_text.h"
#include "playback/player_manager.h"
#include "service/custom/custom_music_service.h"
#include "service/music_service.h"
#include "service/music_service_hub.h"
#include "service/settings/app_settings.h"
#include "shell/router.h"
#include "store/lyrics_update_event.h"
#include "store/music_service_ext.h"
#include "store/tables/local_song_table.h"
#include "store/tables/song_table.h"
#include "views/toast_host.h"

#include <QCoreApplication>
#include <QPointer>
#include <QVariantMap>

namespace {

const QString kSwitchLyricsTag = QStringLiteral("SwitchLyricsPage");

// Looks the text up at run time only; the literals reach the translation files through
// QT_TRANSLATE_NOOP at the callers, under the same context.
QString switchLyricsText(const char *text)
{
    return QCoreApplication::translate("SwitchLyricsPage", text);
}

} // namespace

SwitchLyricsPageController::SwitchLyricsPageController(QObject *parent)
    : QObject(parent)
{
    if (PlayerManager *player = playerManager()) {
        // A position event brings the position along. An item change brings none, so
        // updatePreviewPosition() then asks the player.
        connect(player, &PlayerManager::positionChanged, this,
            [this](const DurationStateEvent &p) { updatePreviewPosition(p.progress.count()); });
        connect(
            player, &PlayerManager::currentItemChanged, this, [this] { updatePreviewPosition(); });
    }
}

SwitchLyricsPageController::~SwitchLyricsPageController() = default;

void SwitchLyricsPageController::setQueryMap(const QVariantMap &map)
{
    // Title and artist start from the query but live apart from it: later edits steer the search,
    // while m_query keeps what identifies the song.
    m_query = LyricsSearchQuery::fromMap(map);
    m_title = m_query.title;
    m_artist = m_query.artist;
    Q_EMIT queryChanged();
    Q_EMIT fieldsChanged();
    updatePreviewPosition();
}

void SwitchLyricsPageController::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    Q_EMIT fieldsChanged();
}

void SwitchLyricsPageController::setArtist(const QString &artist)
{
    if (artist == m_artist)
        return;
    m_artist = artist;
    Q_EMIT fieldsChanged();
}

QVariantList SwitchLyricsPageController::results() const
{
    QVariantList list;
    for (qsizetype i = 0; i < m_results.size(); ++i) {
        QVariantList lines;
        // Relies on m_models holding one entry for each result, in the same order, as searchNow()
        // leaves them.
        for (const LyricReaderLine &line : m_models.at(i).lines())
            lines << QVariantMap{
                {QStringLiteral("main"), line.mainText}, {QStringLiteral("ext"), line.extText}};
        list << QVariantMap{{QStringLiteral("title"), m_results[i].title.value_or(QString())},
            {QStringLiteral("artist"), m_results[i].artist.value_or(QString())},
            {QStringLiteral("lyric"), m_results[i].lyric}, {QStringLiteral("lines"), lines}};
    }
    return list;
}

void SwitchLyricsPageController::setSelectedIndex(int index)
{
    if (index == m_selected)
        return;
    m_selected = index;
    Q_EMIT selectedChanged();
}

bool SwitchLyricsPageController::canSwitchSource() const
{
    const AppSettings *s = CurrentInstance<AppSettings>::find();
    return s && !s->customApi.lyricUrl.value_or(QString()).trimmed().isEmpty();
}

int SwitchLyricsPageController::previewLine(int resultIndex) const
{
    if (resultIndex < 0 || resultIndex >= m_models.size())
        return -1;
    return int(m_models.at(resultIndex).lineAt(m_previewPosition));
}

void SwitchLyricsPageController::updatePreviewPosition(std::optional<qint64> playbackMs)
{
    const PlayerManager *player = playerManager();
    const std::optional<AudioInfo> item = player ? player->currentItem() : std::nullopt;
    // Example: while the query's song plays at 42000 ms the preview stands at 42000; with another
    // song, or none, it stands at 3000. The empty-id test keeps a query without an id from
    // matching an item without one.
    qint64 position = kFixedPreviewMs;
    if (item && !m_query.id.isEmpty() && item->id == m_query.id)
        position = playbackMs.value_or(
            player->position().value_or(std::chrono::milliseconds(0)).count());
    // Position events of another song end here, because the result stays at the fixed value and
    // nothing needs to be signalled.
    if (position == m_previewPosition)
        return;
    m_previewPosition = position;
    Q_EMIT previewPositionChanged();
}

void SwitchLyricsPageController::search()
{
    runDetached(this, searchNow(), [](const QString &e) { logError(kSwitchLyricsTag, e); });
}

void SwitchLyricsPageController::switchSource()
{
    // A source that is not set yet counts as not custom, so the first switch goes to custom; from
    // custom it goes to server.
    m_source = m_source == LyricSource::custom ? LyricSource::server : LyricSource::custom;
    search();
}

QCoro::Task<void> SwitchLyricsPageController::searchNow()
{
    // Searches do not overlap: a call during a running one is dropped, not queued.
    if (m_loading)
        co_return;
    const QPointer<SwitchLyricsPageController> self(this);
    m_loading = true;
    // loading notifies through resultsChanged. The earlier candidates stay listed until the new
    // ones are in.
    Q_EMIT resultsChanged();
    FetchedLyrics fetched{LyricSource::none, {}};
    std::exception_ptr failure;
    try {
        const MusicServiceHub *hub = CurrentInstance<MusicServiceHub>::find();
        std::shared_ptr<MusicService> service = hub ? hub->currentService() : nullptr;
        std::optional<SongRecord> song;
        if (service)
            song = co_await MusicServiceExt::songDetailExt(service, m_query.itemId);
        if (!self)
            co_return;
        if (song) {
            // Only an empty title is filled from the record, so one that was typed is kept.
            if (m_title.isEmpty())
                setTitle(song->title);
            LyricsFetch request;
            request.song = *song;
            request.title = m_title;
            request.artist = m_artist;
            request.count = kResultCount;
            request.source = m_source;
            fetched = co_await fetchLyrics(service, request);
        }
    } catch (...) {
        // Kept rather than handled here, so that a failed search takes the same way out as a good
        // one: the list is emptied and m_loading drops. If it stayed true, every later search
        // would return at once.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        logError(kSwitchLyricsTag, errorText(failure));
    // There is no suspension from here to the end, and the signals come last, so their readers
    // find both lists at the same length.
    m_results = fetched.second;
    m_models.clear();
    for (const LyricsInfo &info : m_results) {
        const SplitLyrics split = splitLyricsTranslation(info.lyric);
        m_models << LyricReaderModel(split.first, split.second);
    }
    // After a failure, or when no song was found, this is none and the earlier source stays for
    // the next search.
    if (fetched.first != LyricSource::none)
        m_source = fetched.first;
    m_selected = 0;
    m_loading = false;
    Q_EMIT resultsChanged();
    Q_EMIT selectedChanged();
}

void SwitchLyricsPageController::save()
{
    // A candidate with an empty text is refused like a missing one.
    if (m_selected < 0 || m_selected >= m_results.size() || m_results[m_selected].lyric.isEmpty()) {
        showNotice(switchLyricsText(QT_TRANSLATE_NOOP("SwitchLyricsPage", "No lyrics found")));
        return;
    }
    const LyricsInfo chosen = m_results[m_selected];
    runDetached(this, storeNow(chosen.lyric, chosen.id),
        [](const QString &e) { logError(kSwitchLyricsTag, e); });
}

void SwitchLyricsPageController::disableLyrics()
{
    runDetached(this, disableNow(), [](const QString &e) { logError(kSwitchLyricsTag, e); });
}

QCoro::Task<void> SwitchLyricsPageController::disableNow()
{
    // A flag, not a text: no lyric found later replaces it, and nothing is confirmed to the
    // custom lyric API (no lyric was chosen).
    const LyricsSearchQuery query = m_query;
    // Without a local record nothing is stored, but the event is still fired and the page still
    // closes.
    if (std::optional<SongRecord> song = co_await songRecordById(query.id)) {
        LocalSongInfo row = (co_await findLocalSongInfo(song->_id)).value_or(LocalSongInfo{});
        row._id = song->_id;
        row.savedLyrics.reset();
        row.lyricsDisabled = true;
        co_await saveLocalSongInfo(row);
    }
    appEventBus().fire(LyricsUpdateEvent{query.id, true, QString()});
    if (Router *router = Router::currentSlot())
        router->pop();
}

// The parameters are taken by value so that the coroutine's frame owns them; references could
// dangle after the first suspension.
QCoro::Task<void> SwitchLyricsPageController::storeNow(
    QString lyric, std::optional<QString> lyricId)
{
    const LyricsSearchQuery query = m_query;
    if (std::optional<SongRecord> song = co_await songRecordById(query.id)) {
        LocalSongInfo row = (co_await findLocalSongInfo(song->_id)).value_or(LocalSongInfo{});
        row._id = song->_id;
        row.savedLyrics = lyric;
        // Undoes an earlier disableNow(), whose flag would otherwise stay beside the new text. The
        // row's other fields, such as a stored offset, are kept.
        row.lyricsDisabled = false;
        co_await saveLocalSongInfo(row);
    }
    appEventBus().fire(LyricsUpdateEvent{query.id, true, lyric});
    const AppSettings *settings = CurrentInstance<AppSettings>::find();
    const QString confirmUrl
        = settings ? settings->customApi.lyricConfirmUrl.value_or(QString()).trimmed() : QString();
    if (!confirmUrl.isEmpty()) {
        CustomMusicServiceImpl::Confirmation confirmation;
        confirmation.title = query.title;
        confirmation.artist = query.artist;
        confirmation.album = query.album;
        confirmation.path
            = query.path.isEmpty() ? std::nullopt : std::optional<QString>(query.path);
        confirmation.lyrics = lyric;
        confirmation.url = confirmUrl;
        confirmation.authorization = settings->customApi.authentication;
        confirmation.lyricsId = lyricId;
        CustomMusicServiceImpl custom;
        // A refusal only shows the toast: the lyric is stored already, and the page closes either
        // way.
        if (!co_await custom.confirmLyrics(std::move(confirmation)))
            showErrorToast(
                switchLyricsText(QT_TRANSLATE_NOOP("SwitchLyricsPage", "Confirmation Failed")));
    }
    if (Router *router = Router::currentSlot())
        router->pop();
}
