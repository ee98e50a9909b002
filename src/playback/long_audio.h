#pragma once

#include "playback/audio_info.h"
#include "playback/player_types.h"

#include <QCoroTask>

#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

class PlayerManager;

// Long audio (books, chapters) picks up where it was left: the progress kept on the song's
// local row is looked up when the item becomes current and sought to once its track has
// loaded. It also triggers the saved-queue save at every whole 30 seconds of play.
class LongAudioRestore : public QObject
{
    Q_OBJECT
public:
    explicit LongAudioRestore(PlayerManager &player, QObject *parent = nullptr);

    void onItem(const std::optional<AudioInfo> &item);
    void onDuration(std::chrono::milliseconds duration);
    void onPosition(const DurationStateEvent &position);

    std::optional<qint64> pendingProgress() const { return m_pending; }
    // The read of a local row started last (tests wait for it).
    QCoro::Task<void> *pendingLookUp() { return m_lookUp ? &*m_lookUp : nullptr; }

private:
    QCoro::Task<void> lookUp(AudioInfo item);
    void restoreIfLoaded();

    PlayerManager &m_player;
    QString m_itemId;
    std::optional<qint64> m_pending; // whole seconds
    std::optional<QCoro::Task<void>> m_lookUp;
};

// Chooses the speed of each new track: the normal speed, or the remembered long-audio speed
// for long audio when that is on; so a song after a chapter goes back to normal.
class PlaybackSpeedPlugin : public QObject
{
    Q_OBJECT
public:
    explicit PlaybackSpeedPlugin(PlayerManager &player, QObject *parent = nullptr);

    void onDuration(std::chrono::milliseconds duration);
    double normalSpeed() const { return m_normalSpeed; }
    void setNormalSpeed(double speed) { m_normalSpeed = speed; }

private:
    PlayerManager &m_player;
    double m_normalSpeed = 1.0;
};
