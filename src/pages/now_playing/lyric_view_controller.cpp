/*
 * Keeps the lyric of the playing song in step with the playback. Item changes and position events
 * from the player both end in refresh(), which takes the split lyric from the lyrics source if it
 * belongs to the current item; applyPosition() then works out the line and the progress within it.
 * The offset is added to the playback position for display and subtracted for seeking. The other
 * actions save the offset, copy or translate the lyric and open the search page, working from the
 * same m_item, m_split and m_offset.
 */
#include "pages/now_playing/lyric_view_controller.h"

#include "core/async/detached.h"
#include "core/event_bus/app_event_bus.h"
#include "core/log/app_logger.h"
#include "lyrics/lrc_text.h"
#include "lyrics/lyric_sources.h"
#include "lyrics/lyric_translator.h"
#include "playback/player_manager.h"
#include "service/custom/custom_music_service.h"
#include "service/settings/app_settings.h"
#include "shell/router.h"
#include "store/lyrics_update_event.h"
#include "views/actions/shared_actions.h"
#include "views/toast_host.h"

#include <QCoreApplication>
#include <QPointer>
#include <QVariantMap>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

const QString kLyricViewTag = QStringLiteral("LyricView");

// The context must match the one given to QT_TRANSLATE_NOOP at the callers, or the lookup falls
// back to the untranslated text.
QString lyricViewText(const char *text)
{
    return QCoreApplication::translate("LyricView", text);
}

AppSettings *lyricViewSettings()
{
    return CurrentInstance<AppSettings>::find();
}

} // namespace

QString lyricOffsetText(qint64 offsetMs)
{
    const qint64 tenths = offsetMs / 100; // steps of 500 ms: exact
    // The sign comes from the tenths and the digits from their absolute value: -1500 gives -15,
    // then "-", 15 / 10 and 15 % 10, so "-1.5s". Dividing -15 itself would put a minus into both
    // parts.
    const QString sign = tenths < 0 ? QStringLiteral("-") : QString();
    const qint64 a = std::abs(tenths);
    return sign + QString::number(a / 10) + QLatin1Char('.') + QString::number(a % 10)
        + QLatin1Char('s');
}

QString pickedLineTimeText(qint64 ms)
{
    const qint64 seconds = ms / 1000; // cut toward zero
    // Example: 83456 ms gives 83 s and so "01:23". Two digits are the minimum, not a limit:
    // 6000000 ms gives "100:00".
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Either pointer may be null when the app has no such instance, so the code that uses m_env tests
// it first.
LyricViewController::Environment LyricViewController::appEnvironment()
{
    Environment env;
    env.player = playerManager();
    env.lyrics = CurrentInstance<CurrentLyricsSource>::find();
    return env;
}

LyricViewController::LyricViewController(QObject *parent)
    : LyricViewController(appEnvironment(), parent)
{
}

LyricViewController::LyricViewController(Environment environment, QObject *parent)
    : QObject(parent)
    , m_env(environment)
{
    if (m_env.player) {
        connect(m_env.player, &PlayerManager::currentItemChanged, this,
            [this](const std::optional<AudioInfo> &item) { onItem(item); });
        connect(m_env.player, &PlayerManager::positionChanged, this,
            [this](const DurationStateEvent &p) { setPlaybackPosition(p.progress.count()); });
        // Read before the onItem() call below, whose refresh() places the lyric at m_playback; the
        // view then starts on the right line without waiting for a position event.
        m_playback = m_env.player->position().value_or(0ms).count();
    }
    if (AppSettings *settings = lyricViewSettings()) {
        m_sizeListener = settings->theme.playingLyricTextSize.addListener(
            [this](const double &) { Q_EMIT styleChanged(); });
        m_centreListener = settings->theme.playingLyricCenter.addListener(
            [this](const bool &) { Q_EMIT styleChanged(); });
    }
    onItem(m_env.player ? m_env.player->currentItem() : std::nullopt);
}

LyricViewController::~LyricViewController()
{
    // The listeners capture this and were registered without a receiver object, unlike the Qt
    // connections, which end with the receiver. They are removed here so that a later settings
    // change does not call into a destroyed view.
    if (AppSettings *settings = lyricViewSettings()) {
        settings->theme.playingLyricTextSize.removeListener(m_sizeListener);
        settings->theme.playingLyricCenter.removeListener(m_centreListener);
    }
}

QVariantList LyricViewController::lines() const
{
    QVariantList list;
    list.reserve(m_model.lines().size());
    for (const LyricReaderLine &line : m_model.lines()) {
        list.append(QVariantMap{{QStringLiteral("start"), line.start},
            {QStringLiteral("main"), line.mainText}, {QStringLiteral("ext"), line.extText}});
    }
    return list;
}

QString LyricViewController::plainText() const
{
    // hasLyric() has to be false whenever m_split is empty, because the return below dereferences
    // it.
    if (!hasLyric())
        return lyricViewText(QT_TRANSLATE_NOOP("LyricView", "No lyrics"));
    return m_split->first;
}

void LyricViewController::setPanelVisible(bool visible)
{
    if (visible == m_panelVisible)
        return;
    m_panelVisible = visible;
    Q_EMIT panelVisibleChanged();
}

double LyricViewController::playingSize() const
{
    const AppSettings *s = lyricViewSettings();
    // The three sizes hang together: a setting of 16 gives 18 for the playing line, 16 for the
    // other lines and 14 for the translation.
    return (s ? s->theme.playingLyricTextSize.value() : 16.0) + 2;
}

double LyricViewController::otherSize() const
{
    return playingSize() - 2;
}

double LyricViewController::translationSize() const
{
    return playingSize() - 4;
}

bool LyricViewController::centred() const
{
    const AppSettings *s = lyricViewSettings();
    return s ? s->theme.playingLyricCenter.value() : true;
}

void LyricViewController::onItem(const std::optional<AudioInfo> &item)
{
    const bool sameSong = item && m_item && item->id == m_item->id;
    const bool first = !m_started;
    m_started = true;
    m_item = item;
    // The offset is read again only for a new song. A repeated report of the same one must not
    // overwrite an offset that is being adjusted and not saved yet.
    if (!sameSong || first) {
        const std::optional<CurrentLyricsItem> current
            = m_env.lyrics ? m_env.lyrics->currentItem() : std::nullopt;
        // The lyrics source's offset comes first; without a current item there, the value carried
        // by the player's item serves, and without that item 0.
        const qint64 offset
            = current ? current->lyricOffset : (item ? item->artwork.lyricOffsetMs : 0);
        if (offset != m_offset) {
            m_offset = offset;
            Q_EMIT offsetChanged();
        }
    }
    refresh();
}

void LyricViewController::refresh()
{
    std::optional<SplitLyrics> split;
    if (m_env.lyrics) {
        // Right after an item change the source may still hold the previous song's lyric;
        // comparing the ids keeps it from showing under the new one.
        if (const std::optional<CurrentLyricsItem> current = m_env.lyrics->currentItem();
            current && m_item && current->songId == m_item->id) {
            split = current->splitLyrics;
        }
    }
    // This runs on each position event, so the model is rebuilt only when the lyric differs.
    if (split != m_split || (!m_item && m_split)) {
        m_split = m_item ? split : std::nullopt;
        m_model = m_split ? LyricReaderModel(m_split->first, m_split->second) : LyricReaderModel();
        // The old index means nothing in the new model. With -1, applyPosition() signals again as
        // soon as the new lyric has a line here, even if the position has not moved.
        m_currentIndex = -1;
        Q_EMIT modelChanged();
    }
    applyPosition();
}

void LyricViewController::setPlaybackPosition(qint64 playbackMs)
{
    m_playback = playbackMs;
    // The lyric arrives after the item (it is looked for): read it along the positions.
    refresh();
}

void LyricViewController::applyPosition()
{
    // Example: playback 12000 with offset 500 reads the lyric at 12500. Playback 1000 with offset
    // -1500 would give -500 and is held at 0.
    const qint64 position = std::max<qint64>(0, m_playback + m_offset);
    const int index = int(m_model.lineAt(position));
    double progress = 0;
    if (index >= 0) {
        const LyricReaderLine &line = m_model.lines().at(index);
        // A line whose end is not after its start is taken to last 5 s, which also keeps the
        // division below from dividing by zero. Example: start 10000 without a later end gives
        // 15000, so position 12500 is a progress of 0.5.
        const qint64 end = line.end > line.start ? line.end : line.start + 5000;
        progress = std::clamp(double(position - line.start) / double(end - line.start), 0.0, 1.0);
    }
    if (position == m_position && index == m_currentIndex && progress == m_lineProgress)
        return;
    m_position = position;
    m_currentIndex = index;
    m_lineProgress = progress;
    Q_EMIT positionChanged();
}

void LyricViewController::setOffset(qint64 offsetMs)
{
    if (offsetMs != m_offset) {
        m_offset = offsetMs;
        Q_EMIT offsetChanged();
    }
    if (m_env.lyrics)
        m_env.lyrics->setCurrentLyricOffset(m_offset);
    // Moves the highlighted line at once instead of at the next position event.
    applyPosition();
}

qint64 LyricViewController::seekTimeOf(int index) const
{
    if (index < 0 || index >= m_model.lines().size())
        return 0;
    // The reverse of applyPosition(): a line starting at 10000 with offset 500 is reached by
    // seeking to 9500, which the display reads as 10000 again. A line that would fall before the
    // beginning seeks to 0.
    return std::max<qint64>(0, m_model.lines().at(index).start - m_offset);
}

QString LyricViewController::pickedTimeText(int index) const
{
    return pickedLineTimeText(seekTimeOf(index));
}

void LyricViewController::seekToLine(int index)
{
    if (index < 0 || index >= m_model.lines().size() || !m_env.player)
        return;
    const qint64 ms = seekTimeOf(index);
    logDebug(kLyricViewTag, QStringLiteral("从歌词视图调整进度至 ") + QString::number(ms));
    // m_playback is left alone here; the view follows when the player reports its new position.
    if (AudioPlayer *player = m_env.player->currentPlayer()) {
        runDetached(this, player->seek(std::chrono::milliseconds(ms)),
            [](const QString &error) { logError(kLyricViewTag, error); });
    }
}

void LyricViewController::saveOffset()
{
    setPanelVisible(false);
    if (!m_item)
        return;
    // Item and offset are copied now, because another song may be playing by the time the
    // coroutines below finish.
    const AudioInfo item = *m_item;
    const qint64 offset = m_offset;
    const AppSettings *settings = lyricViewSettings();
    const QString confirmUrl
        = settings ? settings->customApi.lyricConfirmUrl.value_or(QString()).trimmed() : QString();
    if (confirmUrl.isEmpty()) {
        // Without a confirm address the lyric text stays as it is and only the offset is stored.
        // The lambda takes parameters instead of captures: a coroutine's frame copies its
        // parameters, while captures would die with the temporary lambda at the first suspension.
        runDetached(this, [](QString id, qint64 ms) -> QCoro::Task<void> {
            co_await saveLyricOffset(id, ms);
        }(item.id, offset));
        return;
    }
    // The confirmed lyric carries the offset in its time tags, since the confirmation has no
    // offset field set beside it.
    const QString shifted = shiftLyricTimeTags(currentLyricText(), offset);
    CustomMusicServiceImpl::Confirmation confirmation;
    confirmation.title = item.title;
    confirmation.artist = item.artists;
    confirmation.album = item.album.value_or(QString());
    confirmation.lyrics = shifted;
    confirmation.path = item.path;
    confirmation.url = confirmUrl;
    // settings cannot be null here: a non-empty confirmUrl came from it.
    confirmation.authorization = settings->customApi.authentication;
    const QPointer<LyricViewController> self(this);
    runDetached(
        this,
        [](QPointer<LyricViewController> self, AudioInfo item, qint64 offset, QString shifted,
            CustomMusicServiceImpl::Confirmation confirmation) -> QCoro::Task<void> {
            CustomMusicServiceImpl custom;
            const bool confirmed = co_await custom.confirmLyrics(std::move(confirmation));
            if (!confirmed) {
                // A refused confirmation still keeps the adjustment, stored as a number beside the
                // unshifted text.
                co_await saveLyricOffset(item.id, offset);
                showErrorToast(
                    lyricViewText(QT_TRANSLATE_NOOP("LyricView", "Confirmation Failed")));
                co_return;
            }
            // The view may have been closed during the confirmation; the storing below works from
            // the coroutine's own copies and goes ahead regardless.
            if (self)
                self->setOffset(0);
            // The offset is stored as 0 together with the shifted text, because a remaining offset
            // would be applied on top of the shifted tags.
            co_await saveLyricOffset(item.id, 0, shifted);
            appEventBus().fire(LyricsUpdateEvent{item.id, true, shifted});
        }(self, item, offset, shifted, std::move(confirmation)),
        [](const QString &error) { logError(kLyricViewTag, error); });
}

QString LyricViewController::currentLyricText() const
{
    // The text carried by the item is preferred; the main part of the split lyric steps in only
    // when that is empty.
    if (m_item && !m_item->artwork.lyricText.isEmpty())
        return m_item->artwork.lyricText;
    return m_split ? m_split->first : QString();
}

void LyricViewController::copyWithOffset()
{
    setPanelVisible(false);
    const QString lyric = currentLyricText();
    if (!m_item || lyric.isEmpty())
        return;
    // The clipboard gets the offset baked into the time tags, so the copied text needs no separate
    // offset. Neither the stored lyric nor m_offset changes.
    SharedActions::copyToClipboard(shiftLyricTimeTags(lyric, m_offset));
}

bool LyricViewController::translationAvailable() const
{
    return currentTranslationService() != nullptr;
}

void LyricViewController::generateTranslation()
{
    runDetached(
        this,
        [](LyricViewController *self) -> QCoro::Task<void> {
            co_await self->generateTranslationNow();
        }(this),
        [](const QString &error) { logError(kLyricViewTag, error); });
}

QCoro::Task<bool> LyricViewController::generateTranslationNow()
{
    std::shared_ptr<TranslationService> service = currentTranslationService();
    // Tests hasLyric() before m_split is dereferenced below. Item and main text are copied then,
    // and no member is read after the await.
    if (!m_item || !service || !hasLyric())
        co_return false;
    const AudioInfo item = *m_item;
    const QString main = m_split->first;
    const AppSettings *settings = lyricViewSettings();
    const TargetLanguage target
        = settings ? settings->customApi.targetLanguage : TargetLanguage::enUs;
    showNotice(lyricViewText(
        QT_TRANSLATE_NOOP("LyricView", "The lyric text is sent to the translation service")));
    // Lives for this one call, so a repeated request starts with an empty cache.
    QHash<QString, QString> cache;
    const TranslatedLyrics result
        = co_await translateLyrics(main, target, service, &cache, [](int done, int total) {
              // Example: 3 of 12 shows "3/12" with a progress of 0.25.
              showLoading(QStringLiteral("%1/%2").arg(done).arg(total), double(done) / total);
          });
    // Taken down before the result is judged, so that a failed translation does not leave the
    // loading display up.
    dismissLoading();
    if (result.translated == 0) {
        showErrorToast(lyricViewText(QT_TRANSLATE_NOOP("LyricView", "Translation Failed")));
        co_return false;
    }
    // Names the song that was translated, even if another one plays by now. This method writes no
    // row itself; the text travels in the event.
    appEventBus().fire(LyricsUpdateEvent{item.id, true, result.text});
    const QString confirmUrl
        = settings ? settings->customApi.lyricConfirmUrl.value_or(QString()).trimmed() : QString();
    if (!confirmUrl.isEmpty()) {
        CustomMusicServiceImpl::Confirmation confirmation;
        confirmation.title = item.title;
        confirmation.artist = item.artists;
        confirmation.album = item.album.value_or(QString());
        confirmation.lyrics = result.text;
        confirmation.path = item.path;
        confirmation.url = confirmUrl;
        confirmation.authorization = settings->customApi.authentication;
        CustomMusicServiceImpl custom;
        // The event has gone out already, so a refusal only shows a toast and the method still
        // returns true.
        if (!co_await custom.confirmLyrics(std::move(confirmation)))
            showErrorToast(lyricViewText(QT_TRANSLATE_NOOP("LyricView", "Confirmation Failed")));
    }
    co_return true;
}

void LyricViewController::openSwitchLyricsPage()
{
    if (!m_item) {
        showErrorToast(
            lyricViewText(QT_TRANSLATE_NOOP("LyricView", "Current song does not exist")));
        return;
    }
    Router *router = Router::currentSlot();
    if (!router)
        return;
    // Passes both ids, the item's own and its itemId, because the search page needs one for the
    // local record and the other for the service. A missing album becomes an empty text.
    QVariantMap query{{QStringLiteral("id"), m_item->id},
        {QStringLiteral("itemId"), m_item->itemId}, {QStringLiteral("title"), m_item->title},
        {QStringLiteral("artist"), m_item->artists},
        {QStringLiteral("album"), m_item->album.value_or(QString())},
        {QStringLiteral("path"), m_item->path}};
    router->push(QStringLiteral("/lyrics/search"), query);
}
