#pragma once

#include "playback/native/native_abi.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The UPnP control point of the native library: renderer search, AVTransport and
// RenderingControl actions and LastChange events. Every GUPnP object lives on the library's
// own thread, which runs a GLib loop of its own; the calls below block their caller (a worker
// of the app's thread pool, or the app's thread for the quick ones) until that thread has the
// answer, or until a time limit. A failure throws std::runtime_error with its reason.
namespace NativeDlna {
struct FoundRenderer
{
    std::string key;
    std::uint64_t render = 0;
};

std::uint64_t createDlna();
std::vector<FoundRenderer> search(std::uint64_t dlna, int seconds);
std::optional<NativeAbi::MediaInfo> mediaInfo(std::uint64_t render);
NativeAbi::PlaybackState playbackState(std::uint64_t render);
std::string rendererText(std::uint64_t render);
std::string rendererName(std::uint64_t render);
void pause(std::uint64_t render);
void play(std::uint64_t render);
// Duration and position in whole seconds.
std::pair<std::uint64_t, std::uint64_t> position(std::uint64_t render);
void renewSubscription(std::uint64_t render);
void seek(std::uint64_t render, std::int64_t seconds);
void loadMedia(std::uint64_t render, const NativeAbi::MediaInfo &media);
void setVolume(std::uint64_t render, float volume);
void subscribe(std::uint64_t render, std::int64_t port);
void unsubscribe(std::uint64_t render);

void releaseDlna(std::uint64_t dlna);
void releaseRender(std::uint64_t render);
void setStreamSink(NativeAbi::StreamSink sink);

// The readers of renderer answers, exposed for their tests. A time is "H:MM:SS" with an
// optional fraction; "NOT_IMPLEMENTED" and the empty text read as 0; anything else throws.
std::uint64_t secondsFromTime(const std::string &text);
// AVTransport's TransportState; an unknown value throws.
NativeAbi::PlaybackState stateFromTransport(const std::string &text);
// The first item of a DIDL-Lite document; none when it holds none or does not parse.
std::optional<NativeAbi::MediaInfo> mediaFromDidl(const std::string &didl);
std::string didlFromMedia(const NativeAbi::MediaInfo &media);
// The TransportState and the media id of a LastChange document; none when it says nothing of
// the transport state or does not parse.
std::optional<std::pair<std::optional<std::string>, NativeAbi::PlaybackState>> eventFromLastChange(
    const std::string &xml);
} // namespace NativeDlna
