#pragma once

#include "lyrics/current_lyrics_bloc.h"
#include "lyrics/lyric_reader_model.h"
#include "playback/audio_info.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class PlayerManager;

// The offset seconds the offset panel shows: "-0.5s", "0.0s", "1.5s".
QString lyricOffsetText(qint64 offsetMs);
// The time of a picked line as two-digit minutes and seconds, whole seconds cut toward zero.
QString pickedLineTimeText(qint64 ms);

// The synced lyric panel: the playing song's lines, the current one and how far it is sung,
// at the player's position plus the lyric offset; seeking by line; the offset panel.
class LyricViewController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList lines READ lines NOTIFY modelChanged)
    Q_PROPERTY(bool hasLines READ hasLines NOTIFY modelChanged)
    Q_PROPERTY(bool hasLyric READ hasLyric NOTIFY modelChanged)
    Q_PROPERTY(bool hasTranslation READ hasTranslation NOTIFY modelChanged)
    Q_PROPERTY(QString plainText READ plainText NOTIFY modelChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY positionChanged)
    Q_PROPERTY(double lineProgress READ lineProgress NOTIFY positionChanged)
    Q_PROPERTY(qint64 position READ position NOTIFY positionChanged)
    Q_PROPERTY(int offset READ offset NOTIFY offsetChanged)
    Q_PROPERTY(QString offsetText READ offsetText NOTIFY offsetChanged)
    Q_PROPERTY(bool panelVisible READ panelVisible WRITE setPanelVisible NOTIFY panelVisibleChanged)
    Q_PROPERTY(bool hasItem READ hasItem NOTIFY modelChanged)
    Q_PROPERTY(double playingSize READ playingSize NOTIFY styleChanged)
    Q_PROPERTY(double otherSize READ otherSize NOTIFY styleChanged)
    Q_PROPERTY(double translationSize READ translationSize NOTIFY styleChanged)
    Q_PROPERTY(bool bold READ bold NOTIFY styleChanged)
    Q_PROPERTY(bool centred READ centred NOTIFY styleChanged)
    Q_PROPERTY(bool translationAvailable READ translationAvailable NOTIFY modelChanged)

public:
    static constexpr qint64 kOffsetStep = 500;

    struct Environment
    {
        QPointer<PlayerManager> player;
        CurrentLyricsSource *lyrics = nullptr;
    };
    static Environment appEnvironment();

    explicit LyricViewController(QObject *parent = nullptr);
    explicit LyricViewController(Environment environment, QObject *parent = nullptr);
    ~LyricViewController() override;

    QVariantList lines() const;
    bool hasLines() const { return !m_model.isEmpty(); }
    bool hasLyric() const { return m_split && !m_split->first.isEmpty(); }
    bool hasTranslation() const { return m_split && !m_split->second.isEmpty(); }
    QString plainText() const;
    int currentIndex() const { return m_currentIndex; }
    double lineProgress() const { return m_lineProgress; }
    qint64 position() const { return m_position; }
    int offset() const { return int(m_offset); }
    QString offsetText() const { return lyricOffsetText(m_offset); }
    bool panelVisible() const { return m_panelVisible; }
    void setPanelVisible(bool visible);
    bool hasItem() const { return m_item.has_value(); }
    double playingSize() const;
    double otherSize() const;
    double translationSize() const;
    bool bold() const { return playingSize() > 16; }
    bool centred() const;
    const LyricReaderModel &model() const { return m_model; }
    // A translation service is set up (read at every use).
    bool translationAvailable() const;

    // The reader's position: the playback position plus the offset, never below 0.
    void setPlaybackPosition(qint64 playbackMs);
    // Reads the current item's lyric again (rebuilds the lines when it changed).
    void refresh();

    Q_INVOKABLE void decrease() { setOffset(m_offset - kOffsetStep); }
    Q_INVOKABLE void increase() { setOffset(m_offset + kOffsetStep); }
    Q_INVOKABLE void reset() { setOffset(0); }
    // The seek time of a line: its start minus the offset, never below 0.
    Q_INVOKABLE qint64 seekTimeOf(int index) const;
    Q_INVOKABLE QString pickedTimeText(int index) const;
    // Seeks the current player to the line's seek time.
    Q_INVOKABLE void seekToLine(int index);
    // Stores the offset for the song (or bakes it into the text through the confirm address).
    Q_INVOKABLE void saveOffset();
    // Copies the lyric with the offset baked into its time tags.
    Q_INVOKABLE void copyWithOffset();
    // Translates the lyric and stores the result as the song's lyric; a run that translated
    // nothing stores nothing.
    Q_INVOKABLE void generateTranslation();
    QCoro::Task<bool> generateTranslationNow();
    // Opens the lyric search page for the current song.
    Q_INVOKABLE void openSwitchLyricsPage();

Q_SIGNALS:
    void modelChanged();
    void positionChanged();
    void offsetChanged();
    void panelVisibleChanged();
    void styleChanged();

private:
    void setOffset(qint64 offsetMs);
    void onItem(const std::optional<AudioInfo> &item);
    void applyPosition();
    QString currentLyricText() const;

    Environment m_env;
    std::optional<AudioInfo> m_item;
    std::optional<SplitLyrics> m_split;
    LyricReaderModel m_model;
    qint64 m_playback = 0;
    qint64 m_position = 0;
    qint64 m_offset = 0;
    int m_currentIndex = -1;
    double m_lineProgress = 0;
    bool m_panelVisible = false;
    bool m_started = false;
    int m_sizeListener = 0;
    int m_centreListener = 0;
};
