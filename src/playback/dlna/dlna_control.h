#pragma once

#include "playback/native_library.h"

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// What a renderer reports as its transport state (stored by position).
enum class RsPlaybackState { paused, playing, stopped, transitioning };
enum class RsMediaType { video, audio, image };

// Media as loaded on a renderer.
struct DlnaMediaInfo
{
    std::optional<QString> id;
    QString url;
    QString title;
    std::optional<QString> artist; // names joined with "/"
    std::optional<QString> album;
    std::optional<QString> coverUrl;
    RsMediaType mediaType = RsMediaType::audio;

    bool operator==(const DlnaMediaInfo &) const = default;
};

// One change of a renderer's state, from its events or from a poll.
struct DlnaRendererEvent
{
    std::optional<QString> mediaId;
    RsPlaybackState state = RsPlaybackState::stopped;
};

// Whole seconds.
struct DlnaPosition
{
    std::uint64_t duration = 0;
    std::uint64_t position = 0;
};

// A renderer found by a search.
using DlnaRenderer = NativeLibrary::Handle;

// While it lives, the renderer's events reach its listener.
class DlnaSubscription
{
public:
    virtual ~DlnaSubscription() = default;
};

// The DLNA control point the player drives: the native library's, or a test's stand-in.
// Every failure throws std::runtime_error with its reason.
class DlnaControl
{
public:
    using Listener = std::function<void(const DlnaRendererEvent &)>;

    virtual ~DlnaControl() = default;
    // Renderers by key, in the order they were found.
    virtual QCoro::Task<QList<QPair<QString, DlnaRenderer>>> search(int seconds) = 0;
    virtual QCoro::Task<std::optional<DlnaMediaInfo>> mediaInfo(DlnaRenderer renderer) = 0;
    virtual QCoro::Task<RsPlaybackState> playbackState(DlnaRenderer renderer) = 0;
    virtual QString rendererText(const DlnaRenderer &renderer) = 0;
    virtual QString rendererName(const DlnaRenderer &renderer) = 0;
    virtual QCoro::Task<void> pause(DlnaRenderer renderer) = 0;
    virtual QCoro::Task<void> play(DlnaRenderer renderer) = 0;
    virtual QCoro::Task<DlnaPosition> position(DlnaRenderer renderer) = 0;
    virtual QCoro::Task<void> renewSubscription(DlnaRenderer renderer) = 0;
    virtual QCoro::Task<void> seek(DlnaRenderer renderer, qint64 seconds) = 0;
    virtual QCoro::Task<void> loadMedia(DlnaRenderer renderer, DlnaMediaInfo media) = 0;
    virtual QCoro::Task<void> setVolume(DlnaRenderer renderer, float volume) = 0;
    virtual QCoro::Task<std::shared_ptr<DlnaSubscription>> subscribe(
        DlnaRenderer renderer, Listener listener)
        = 0;
    virtual QCoro::Task<void> unsubscribe(DlnaRenderer renderer) = 0;
};

// The control point of the native library (NativeLibrary::init must have run).
std::unique_ptr<DlnaControl> createNativeDlnaControl();
