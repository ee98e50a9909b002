/*
 * Turns a song record and a few view choices into the lyric text that a QML page shows, copies and
 * saves. The item id is set first and load() then fetches the record; setting the id alone fetches
 * nothing. Showing, copying and saving go through lyricTextForPage with the same choices, so what
 * is stored is what was on screen. Loading, translating and saving are coroutines, which check a
 * QPointer after a suspension before they touch the controller again.
 */
#include "pages/lyrics/lyric_text_page_controller.h"

#include "core/async/detached.h"
#include "core/event_bus/app_event_bus.h"
#include "core/log/app_logger.h"
#include "lyrics/lrc_text.h"
#include "lyrics/lyric_translator.h"
#include "playback/player_manager.h"
#include "service/custom/custom_music_service.h"
#include "service/music_service_hub.h"
#include "service/settings/app_settings.h"
#include "store/lyrics_update_event.h"
#include "store/music_service_ext.h"
#include "store/tables/local_song_table.h"
#include "views/actions/shared_actions.h"
#include "views/toast_host.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

const QString kLyricTextTag = QStringLiteral("LyricTextPage");

// The translation tools cannot extract a text passed as a variable, so callers wrap each literal
// in QT_TRANSLATE_NOOP with this same context.
QString lyricTextPageText(const char *text)
{
    return QCoreApplication::translate("LyricTextPage", text);
}

} // namespace

QString lyricTextForPage(const SongRecord &song, const LyricTextChoices &choices)
{
    QString text = song.localInfo && song.localInfo->savedLyrics ? *song.localInfo->savedLyrics
                                                                 : song.lyric.value_or(QString());
    // The translation replaces the text before the offset step, so its time tags are shifted like
    // those of the original.
    if (choices.showTranslation && !choices.translatedText.isEmpty())
        text = choices.translatedText;
    if (choices.applyOffset)
        text = shiftLyricTimeTags(
            text, song.localInfo ? song.localInfo->lyricOffset.value_or(0) : 0);
    if (choices.separateTranslation)
        text = separateTranslationLines(text);
    return text;
}

LyricTextPageController::LyricTextPageController(QObject *parent)
    : QObject(parent)
{
    // isPlaying notifies through songChanged, so a change of the playing item is passed on as that
    // signal although the page's own song stays the same.
    if (PlayerManager *player = playerManager())
        connect(player, &PlayerManager::currentItemChanged, this,
            &LyricTextPageController::songChanged);
}

LyricTextPageController::~LyricTextPageController() = default;

void LyricTextPageController::setItemId(const QString &id)
{
    if (id == m_itemId)
        return;
    m_itemId = id;
    Q_EMIT songChanged();
}

QString LyricTextPageController::text() const
{
    return m_song ? lyricTextForPage(*m_song, m_choices) : QString();
}

bool LyricTextPageController::isPlaying() const
{
    const PlayerManager *player = playerManager();
    const std::optional<AudioInfo> item = player ? player->currentItem() : std::nullopt;
    if (!item)
        return false;
    // Until the record is loaded only the server id is known, so the item's itemId is compared;
    // afterwards the record's own _id decides.
    return m_song ? item->id == m_song->_id : item->itemId == m_itemId;
}

void LyricTextPageController::load()
{
    runDetached(this, loadNow(), [](const QString &e) { logError(kLyricTextTag, e); });
}

QCoro::Task<void> LyricTextPageController::loadNow()
{
    const QPointer<LyricTextPageController> self(this);
    const MusicServiceHub *hub = CurrentInstance<MusicServiceHub>::find();
    std::shared_ptr<MusicService> service = hub ? hub->currentService() : nullptr;
    if (!service || m_itemId.isEmpty())
        co_return;
    std::optional<SongRecord> song = co_await MusicServiceExt::songDetailExt(service, m_itemId);
    if (!self)
        co_return;
    // A song that was not found is passed on too: loaded turns false and the text empty.
    setSong(std::move(song));
}

void LyricTextPageController::setSong(std::optional<SongRecord> song)
{
    // Set before the signals, because their readers look at m_song. songChanged covers loaded and
    // isPlaying, textChanged covers the text.
    m_song = std::move(song);
    Q_EMIT songChanged();
    Q_EMIT textChanged();
}

void LyricTextPageController::toggleApplyOffset()
{
    m_choices.applyOffset = !m_choices.applyOffset;
    Q_EMIT textChanged();
}

void LyricTextPageController::toggleSeparateTranslation()
{
    m_choices.separateTranslation = !m_choices.separateTranslation;
    Q_EMIT textChanged();
}

void LyricTextPageController::toggleTranslation()
{
    // Hiding keeps translatedText, so showing it again sends nothing to the service.
    if (m_choices.showTranslation) {
        m_choices.showTranslation = false;
        Q_EMIT textChanged();
        return;
    }
    runDetached(this, translateNow(), [](const QString &e) { logError(kLyricTextTag, e); });
}

QCoro::Task<void> LyricTextPageController::translateNow()
{
    std::shared_ptr<TranslationService> service = currentTranslationService();
    if (!service) {
        showNotice(lyricTextPageText(
            QT_TRANSLATE_NOOP("LyricTextPage", "Please configure the translation service to use")));
        co_return;
    }
    if (!m_song)
        co_return;
    const QPointer<LyricTextPageController> self(this);
    if (m_choices.translatedText.isEmpty()) {
        const QString source = m_song->localInfo && m_song->localInfo->savedLyrics
            ? *m_song->localInfo->savedLyrics
            : m_song->lyric.value_or(QString());
        const AppSettings *settings = CurrentInstance<AppSettings>::find();
        showNotice(lyricTextPageText(QT_TRANSLATE_NOOP(
            "LyricTextPage", "The lyric text is sent to the translation service")));
        // translateLyrics gets a pointer to this copy in the coroutine's frame, since the member
        // would vanish with the controller during the await. The copy goes back only after the
        // self check, and does so even when the translation failed.
        QHash<QString, QString> cache = m_translationCache;
        const TranslatedLyrics result = co_await translateLyrics(source,
            settings ? settings->customApi.targetLanguage : TargetLanguage::enUs, service, &cache,
            [](int done, int total) {
                showLoading(QStringLiteral("%1/%2").arg(done).arg(total), double(done) / total);
            });
        // Comes before the self check, or the loading display would stay up after the page was
        // closed.
        dismissLoading();
        if (!self)
            co_return;
        m_translationCache = cache;
        if (result.translated == 0) {
            showErrorToast(
                lyricTextPageText(QT_TRANSLATE_NOOP("LyricTextPage", "Translation Failed")));
            co_return;
        }
        m_choices.translatedText = result.text;
    }
    m_choices.showTranslation = true;
    Q_EMIT textChanged();
}

void LyricTextPageController::copy()
{
    SharedActions::copyToClipboard(text());
}

void LyricTextPageController::save()
{
    runDetached(
        this,
        [](LyricTextPageController *self) -> QCoro::Task<void> { co_await self->saveNow(); }(this),
        [](const QString &e) { logError(kLyricTextTag, e); });
}

QCoro::Task<bool> LyricTextPageController::saveNow()
{
    if (!m_song)
        co_return false;
    const QPointer<LyricTextPageController> self(this);
    // Song, text and offset choice are copied before the first await, since a toggle or a new song
    // could change them while the database works.
    const SongRecord song = *m_song;
    const QString text = lyricTextForPage(song, m_choices);
    const bool offsetApplied = m_choices.applyOffset;
    // Starting from the stored row keeps its other fields; a song without a row gets a fresh one,
    // which is why _id is set next.
    LocalSongInfo row = (co_await findLocalSongInfo(song._id)).value_or(LocalSongInfo{});
    row._id = song._id;
    // Example: with a stored offset of 500 the text has already been shifted by 500. If the row
    // kept the 500, lyricTextForPage would shift the saved text a second time; once cleared, it
    // counts as 0.
    if (offsetApplied)
        row.lyricOffset.reset(); // the offset is in the text now
    row.savedLyrics = text;
    if (!text.isEmpty())
        row.lyricsDisabled = false; // a lyric the user saves is shown again
    co_await saveLocalSongInfo(row);
    // The page may be gone or show another song by now, so the row goes into m_song only when the
    // _id still matches.
    if (self && m_song && m_song->_id == song._id) {
        m_song->localInfo = row; // the page now shows what was stored
        Q_EMIT textChanged();
    }
    appEventBus().fire(LyricsUpdateEvent{song._id, false, text});
    const AppSettings *settings = CurrentInstance<AppSettings>::find();
    const QString confirmUrl
        = settings ? settings->customApi.lyricConfirmUrl.value_or(QString()).trimmed() : QString();
    // settings is used below without a test of its own: confirmUrl can be non-empty only when
    // settings was found.
    if (!confirmUrl.isEmpty()) {
        CustomMusicServiceImpl::Confirmation confirmation;
        confirmation.title = song.title;
        confirmation.artist = song.artists.join(QLatin1Char('/'));
        confirmation.album = song.album;
        confirmation.lyrics = text;
        confirmation.path = song.path;
        confirmation.url = confirmUrl;
        confirmation.authorization = settings->customApi.authentication;
        CustomMusicServiceImpl custom;
        // The row is stored and the event fired by now, so a refusal changes the toast and the
        // result but does not undo the save.
        if (!co_await custom.confirmLyrics(std::move(confirmation))) {
            showErrorToast(
                lyricTextPageText(QT_TRANSLATE_NOOP("LyricTextPage", "Confirmation Failed")));
            co_return false;
        }
    }
    showSuccessToast(lyricTextPageText(QT_TRANSLATE_NOOP("LyricTextPage", "Save Success")));
    co_return true;
}
