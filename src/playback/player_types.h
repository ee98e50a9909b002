#pragma once

#include "playback/audio_info.h"
#include "service/model/enums.h"

#include <QList>
#include <QMetaType>
#include <QString>

#include <chrono>
#include <optional>
#include <variant>

// One entry of the output-device list.
struct OutputDevice
{
    PlayerType playerType = PlayerType::local;
    ConnectingState connectingState = ConnectingState::disconnected;
    QString id;
    QString name;

    bool operator==(const OutputDevice &) const = default;
};

// The entry of this computer. It always reads disconnected, also while it is the output, so
// choosing it again runs the whole switch.
QList<OutputDevice> localOutputDevices();

// A back end's position record.
struct DurationStateEvent
{
    std::chrono::milliseconds progress{0};
    std::chrono::milliseconds buffered{0};
    std::chrono::milliseconds total{0};

    bool operator==(const DurationStateEvent &) const = default;
};

// A track that was left or ended; also fired on the app-wide event bus.
struct PlaybackReport
{
    QString serverId;
    QString itemId;
    std::chrono::milliseconds position{0};
    std::chrono::milliseconds duration{0};
    bool finished = true;

    bool operator==(const PlaybackReport &) const = default;
    QString toString() const;
};

// What happened during playback: its kind and at most one payload, chosen by the kind.
struct PlayerEvent
{
    using Payload = std::variant<std::monostate, bool, PlaybackReport, double,
        std::chrono::milliseconds, DurationStateEvent, std::optional<AudioInfo>,
        std::optional<QList<AudioInfo>>, PlayerType>;

    PlayerEventType type = PlayerEventType::skipNext;
    Payload payload;

    static PlayerEvent playing(bool value) { return {PlayerEventType::playing, value}; }
    static PlayerEvent trackCompleted(const PlaybackReport &report)
    {
        return {PlayerEventType::trackCompleted, report};
    }
    static PlayerEvent speed(double value) { return {PlayerEventType::speed, value}; }
    static PlayerEvent duration(std::chrono::milliseconds value)
    {
        return {PlayerEventType::duration, value};
    }
    static PlayerEvent position(const DurationStateEvent &value)
    {
        return {PlayerEventType::position, value};
    }
    static PlayerEvent audioInfo(const std::optional<AudioInfo> &item)
    {
        return {PlayerEventType::audioInfo, item};
    }
    static PlayerEvent queue(const std::optional<QList<AudioInfo>> &items)
    {
        return {PlayerEventType::queue, items};
    }
    static PlayerEvent skipNext() { return {PlayerEventType::skipNext, std::monostate{}}; }
    static PlayerEvent switchPlayer(PlayerType type)
    {
        return {PlayerEventType::switchPlayer, type};
    }

    template <typename T> const T &as() const { return std::get<T>(payload); }
    bool operator==(const PlayerEvent &) const = default;
};

Q_DECLARE_METATYPE(PlayerEvent)
Q_DECLARE_METATYPE(DurationStateEvent)
Q_DECLARE_METATYPE(PlaybackReport)
