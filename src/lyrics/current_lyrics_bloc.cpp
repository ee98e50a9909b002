#include "lyrics/current_lyrics_bloc.h"

#include "core/async/error_text.h"
#include "core/event_bus/app_event_bus.h"
#include "service/settings/app_settings.h"

#include <QStringBuilder>

namespace {
const QString kTag = QStringLiteral("CurrentLyricsBloc");

QString optionalText(const std::optional<QString> &text)
{
    return text ? *text : QStringLiteral("null");
}

// The placeholder value of the end-line text: the next item's field, "无" when missing.
QString orNone(const std::optional<QString> &value)
{
    return value ? *value : QStringLiteral("无");
}
} // namespace

QString LyricsLines::toString() const
{
    return u"LyricsLines{index: " % QString::number(index) % u", songId: " % songId
        % u", prevLine: " % optionalText(prevLine) % u", currentLine: " % optionalText(currentLine)
        % u", currentExtLine: " % optionalText(currentExtLine) % u", nextLine: "
        % optionalText(nextLine) % u", remainingLyrics: " % QString::number(remainingLyrics.size())
        % u'}';
}

QString ChangeCurrentLyricsEvent::toString() const
{
    return u"ChangeCurrentLyricsEvent "
        % (lines ? optionalText(lines->currentLine) : QStringLiteral("null"));
}

CurrentLyricsBloc::CurrentLyricsBloc(const CurrentLyricsSource *source, const AppSettings &settings,
    AppEventBus &bus, QObject *parent)
    : Bloc(QStringLiteral("CurrentLyricsBloc"), CurrentLyricsInitial{}, parent)
    , m_source(source)
    , m_settings(settings)
    , m_bus(bus)
{
}

const std::optional<LyricsLines> &CurrentLyricsBloc::lines() const
{
    static const std::optional<LyricsLines> none;
    if (const auto *changed = std::get_if<CurrentLyricsChanged>(&state()))
        return changed->lines;
    return none;
}

void CurrentLyricsBloc::onEvent(const ChangeCurrentLyricsEvent &event)
{
    emitState(CurrentLyricsChanged{event.lines, event.notificationLines});
}

void CurrentLyricsBloc::itemPublished()
{
    // The state loses its lines here, so the lines sent as state are forgotten with it: an item
    // published again at the same line (a resumed app, a stored lyric update) shows that line
    // again at the next position instead of staying blank until the line changes. The bus keeps
    // its last lines: its listeners still show them.
    m_readerModel.reset();
    m_lastSent.reset();
    add(ChangeCurrentLyricsEvent{});
}

void CurrentLyricsBloc::onPosition(qint64 positionMs)
{
    try {
        step(positionMs);
    } catch (...) {
        logError(kTag, QStringLiteral("歌词更新失败: ") + errorText(std::current_exception()));
    }
}

void CurrentLyricsBloc::step(qint64 positionMs)
{
    if (!m_source->currentItem()) {
        add(ChangeCurrentLyricsEvent{});
        return;
    }
    const std::optional<LyricsLines> current = linesAt(positionMs);
    const qint64 ahead = qint64(m_settings.lyrics.lyricsNotificationOffset * 1000.0);
    const std::optional<LyricsLines> notification = linesAt(positionMs + ahead);
    if (current && current != m_lastSent) {
        m_lastSent = current;
        add(ChangeCurrentLyricsEvent{current, notification});
    }
    if (notification && notification != m_lastFired) {
        m_lastFired = notification;
        m_bus.fire(*notification);
    }
}

std::optional<LyricsLines> CurrentLyricsBloc::linesAt(qint64 positionMs)
{
    const std::optional<CurrentLyricsItem> item = m_source->currentItem();
    if (!item)
        return std::nullopt;
    if (!m_readerModel) {
        // Cached until the next publication, even without lines: the item is published again
        // once its lyric was looked for.
        const SplitLyrics pair = item->splitLyrics.value_or(SplitLyrics{});
        m_readerModel.emplace(pair.first, pair.second);
    }
    const QList<LyricReaderLine> &model = m_readerModel->lines();
    if (m_settings.lyrics.ignoreShortLyrics && model.size() < 5)
        return std::nullopt;
    if (model.isEmpty() || positionMs <= 0)
        return std::nullopt;
    const qsizetype index = m_readerModel->lineAt(positionMs + item->lyricOffset);
    if (const std::optional<LyricsLines> &shown = lines(); shown && shown->index == index)
        return std::nullopt;

    const LyricReaderLine &line = model[index];
    LyricsLines out;
    out.index = index;
    out.songId = item->songId;
    // A blank line (the reader keeps empty lines as one blank) has no current text.
    if (!line.mainText.trimmed().isEmpty()) {
        out.currentLine = line.mainText;
        if (!line.extText.isEmpty())
            out.currentExtLine = line.extText;
    }
    if (m_settings.gesture.preferTranslationLyricBar && !line.extText.isEmpty()) {
        out.nextLine = line.extText;
    } else if (index + 1 < model.size()) {
        for (qsizetype i = index + 1; i < model.size(); ++i) {
            if (!model[i].mainText.trimmed().isEmpty()) {
                out.nextLine = model[i].mainText;
                break;
            }
        }
    } else {
        out.nextLine = u'(' % endingText() % u')';
    }
    for (qsizetype i = index - 1; i >= 0; --i) {
        if (!model[i].mainText.trimmed().isEmpty()) {
            out.prevLine = model[i].mainText;
            break;
        }
    }
    out.remainingLyrics = model.mid(index);
    return out;
}

QString CurrentLyricsBloc::endingText() const
{
    QString text = m_settings.customContent.lyricEndingTips.value_or(QStringLiteral("End"));
    const std::optional<NextLyricsItem> next = m_source->nextItem();
    const std::optional<QString> none;
    text.replace(QStringLiteral("{nTitle}"), orNone(next ? next->title : none));
    text.replace(QStringLiteral("{nArtist}"),
        orNone(next && !next->artists.isEmpty() ? std::optional(next->artists.join(u'/')) : none));
    text.replace(QStringLiteral("{nAlbum}"), orNone(next ? next->album : none));
    return text;
}

CurrentLyricsSource *&CurrentLyricsSource::currentSlot()
{
    static CurrentLyricsSource *slot = nullptr;
    return slot;
}
