/*
 * Awaits the lyric of one file and ends in a log line, an event or nothing, with exceptions turned
 * into text on the way.
 */
#include "playback/embedded_lyrics_notice.h"

#include "core/async/error_text.h"
#include "core/event_bus/app_event_bus.h"
#include "core/log/app_logger.h"
#include "playback/native_library.h"
#include "store/lyrics_update_event.h"

QCoro::Task<void> postEmbeddedLyrics(QString songId, QString file, QString tag)
{
    std::optional<QString> lyric;
    QString failure;
    try {
        lyric = co_await NativeLibrary::readEmbeddedLyrics(file);
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    // A lyric of nothing but whitespace is dropped silently; any other is posted untrimmed.
    if (!failure.isEmpty())
        logWarning(tag, QStringLiteral("读取内嵌歌词失败：") + failure);
    else if (lyric && !lyric->trimmed().isEmpty())
        appEventBus().fire(LyricsUpdateEvent{songId, false, *lyric});
}
