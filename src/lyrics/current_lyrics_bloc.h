#pragma once

#include "core/bloc/bloc.h"
#include "lyrics/lrc_text.h"
#include "lyrics/lyric_reader_model.h"
#include "store/lyrics_update_event.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <variant>

class AppEventBus;
class AppSettings;

// The lines around the playing position.
struct LyricsLines
{
    qint64 index = 0; // of the current line in the reader model
    QString songId; // store _id of the current item's song
    std::optional<QString> prevLine;
    std::optional<QString> currentLine;
    std::optional<QString> currentExtLine;
    std::optional<QString> nextLine;
    QList<LyricReaderLine> remainingLyrics;

    bool operator==(const LyricsLines &) const = default;
    QString toString() const;
};

// What the lines need of the current play item.
struct CurrentLyricsItem
{
    QString songId; // store _id
    std::optional<SplitLyrics> splitLyrics; // set once the item's lyric was looked for
    qint64 lyricOffset = 0; // milliseconds; positive shows lines earlier
};

// The item after the current one in the play queue (its play order and repeat mode).
struct NextLyricsItem
{
    std::optional<QString> title;
    QStringList artists;
    std::optional<QString> album;
};

// The playback side as the lyric lines see it; read at every position.
class CurrentLyricsSource
{
public:
    virtual ~CurrentLyricsSource() = default;
    virtual std::optional<CurrentLyricsItem> currentItem() const = 0;
    virtual std::optional<NextLyricsItem> nextItem() const = 0;
    // Sets the lyric offset of the current item at once (the lines follow it at the next
    // position); nothing without a current item.
    virtual void setCurrentLyricOffset(qint64 offsetMs) { Q_UNUSED(offsetMs); }

    // The app's source (the player's), found by the lyric views.
    static CurrentLyricsSource *&currentSlot();
};

struct ChangeCurrentLyricsEvent
{
    std::optional<LyricsLines> lines;
    std::optional<LyricsLines> notificationLines;
    QString toString() const;
};

struct CurrentLyricsInitial
{
    bool operator==(const CurrentLyricsInitial &) const = default;
};
struct CurrentLyricsChanged
{
    std::optional<LyricsLines> lines;
    std::optional<LyricsLines> notificationLines;
    bool operator==(const CurrentLyricsChanged &) const = default;
};

using CurrentLyricsState = std::variant<CurrentLyricsInitial, CurrentLyricsChanged>;

// Follows the playing song line by line. Its state holds the lines at the position (music bar,
// now-playing page); the lines `lyricsNotificationOffset` seconds ahead go out on the event bus
// (system media controls, status-bar lyric). State and bus change only on a change of line.
class CurrentLyricsBloc : public Bloc<ChangeCurrentLyricsEvent, CurrentLyricsState>
{
public:
    // `source`, `settings` and `bus` must outlive the bloc; the lines a notification shows go
    // out on `bus`.
    CurrentLyricsBloc(const CurrentLyricsSource *source, const AppSettings &settings,
        AppEventBus &bus, QObject *parent = nullptr);

    // Every publication of the current item.
    void itemPublished();
    // Every playback position, in milliseconds.
    void onPosition(qint64 positionMs);

    // The lines at a position, or none when there are none or nothing changed.
    std::optional<LyricsLines> linesAt(qint64 positionMs);

    const std::optional<LyricsLines> &lines() const;

protected:
    void onEvent(const ChangeCurrentLyricsEvent &event) override;

private:
    void step(qint64 positionMs);
    QString endingText() const;

    const CurrentLyricsSource *m_source;
    const AppSettings &m_settings;
    AppEventBus &m_bus;
    std::optional<LyricReaderModel> m_readerModel;
    std::optional<LyricsLines> m_lastSent;
    std::optional<LyricsLines> m_lastFired;
};
