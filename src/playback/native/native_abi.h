#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// What the app and its native helper library must agree on. The hash changes whenever the
// calls between the two change, so an app never drives a library built for other calls.
//
// Every call goes through one entry: a request buffer holding the call id (int32) and the
// arguments in order, and a reply buffer holding a success flag followed by the result, or by
// the failure's text. Integers are little-endian, a bool is one byte, a text is its int32
// byte length and its UTF-8 bytes, an optional value is a bool flag and then the value.
namespace NativeAbi {
inline constexpr std::uint32_t kContentHash = 0x5D1B7C43u;
inline constexpr const char *kLibraryName = "tonvale_native";
inline constexpr const char *kHashSymbol = "tonvale_native_content_hash";
// int tonvale_native_call(const uint8_t *request, size_t size, uint8_t **reply,
//                         size_t *replySize): 0 when a reply was written; the reply is
// released with tonvale_native_free.
inline constexpr const char *kCallSymbol = "tonvale_native_call";
inline constexpr const char *kFreeSymbol = "tonvale_native_free";
// Handles (a DLNA control point, a renderer) are 64-bit ids counted by the library: the app
// holds one reference per handle it keeps and gives it back with the release export.
// void tonvale_native_release_dlna(uint64_t), tonvale_native_release_render(uint64_t).
inline constexpr const char *kReleaseDlnaSymbol = "tonvale_native_release_dlna";
inline constexpr const char *kReleaseRenderSymbol = "tonvale_native_release_render";
// void tonvale_native_set_stream_sink(StreamSink): where stream items go. An item is the
// stream's port (int64) followed by its record; the sink is called on the library's own
// thread and must copy what it needs.
inline constexpr const char *kStreamSinkSymbol = "tonvale_native_set_stream_sink";

using CallFunction = int (*)(const std::uint8_t *, std::size_t, std::uint8_t **, std::size_t *);
using FreeFunction = void (*)(std::uint8_t *);
using ReleaseFunction = void (*)(std::uint64_t);
using StreamSink = void (*)(const std::uint8_t *, std::size_t);
using SetStreamSinkFunction = void (*)(StreamSink);

enum class Call : std::int32_t {
    // dlna handle, search seconds (int32) -> count (int32), then (key text, render handle)
    searchRenderers = 1,
    // (sync) -> new dlna handle
    createDlna = 2,
    // render -> optional media info (see DlnaMediaInfo below)
    mediaInfo = 3,
    // render -> playback state (int32)
    playbackState = 4,
    // (sync) render -> text, (sync) render -> display name
    rendererText = 5,
    rendererName = 6,
    pause = 7,
    play = 8,
    // render -> duration, position (uint64 seconds)
    position = 9,
    renewSubscription = 10,
    // render, seconds (int64)
    seek = 11,
    // render, media info
    loadMedia = 12,
    // render, volume 0..1 (float32)
    setVolume = 14,
    // render, port (int64): the renderer's events go to the stream sink under that port as
    // optional media id, playback state (int32)
    subscribe = 15,
    unsubscribe = 16,
    // audio file path -> optional lyric text
    readEmbeddedLyrics = 24,
    // audio file path -> track gain, track peak, album gain, album peak, each an optional
    // float64 (a bool flag, then the value as int64 bits)
    readReplayGain = 25,
};

// The order of the stored int32 values.
enum class PlaybackState : std::int32_t { paused, playing, stopped, transitioning };
enum class MediaType : std::int32_t { video, audio, image };

// Media on a renderer, written field by field: optional id, URL, title, optional artist,
// album and cover URL, media type (int32).
struct MediaInfo
{
    std::optional<std::string> id;
    std::string url;
    std::string title;
    std::optional<std::string> artist;
    std::optional<std::string> album;
    std::optional<std::string> coverUrl;
    MediaType type = MediaType::audio;
};

class Writer
{
public:
    void putBool(bool value) { m_bytes.push_back(value ? 1 : 0); }
    void putInt32(std::int32_t value)
    {
        const auto u = static_cast<std::uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8)
            m_bytes.push_back(static_cast<std::uint8_t>((u >> shift) & 0xff));
    }
    void putInt64(std::int64_t value)
    {
        const auto u = static_cast<std::uint64_t>(value);
        for (int shift = 0; shift < 64; shift += 8)
            m_bytes.push_back(static_cast<std::uint8_t>((u >> shift) & 0xff));
    }
    void putUInt64(std::uint64_t value) { putInt64(static_cast<std::int64_t>(value)); }
    void putFloat(float value)
    {
        std::uint32_t u = 0;
        std::memcpy(&u, &value, sizeof u);
        putInt32(static_cast<std::int32_t>(u));
    }
    void putOptionalDouble(const std::optional<double> &value)
    {
        putBool(value.has_value());
        if (value) {
            std::uint64_t u = 0;
            std::memcpy(&u, &*value, sizeof u);
            putUInt64(u);
        }
    }
    void putText(const std::string &text)
    {
        putInt32(static_cast<std::int32_t>(text.size()));
        m_bytes.insert(m_bytes.end(), text.begin(), text.end());
    }
    void putOptionalText(const std::optional<std::string> &text)
    {
        putBool(text.has_value());
        if (text)
            putText(*text);
    }
    void putMediaInfo(const MediaInfo &info)
    {
        putOptionalText(info.id);
        putText(info.url);
        putText(info.title);
        putOptionalText(info.artist);
        putOptionalText(info.album);
        putOptionalText(info.coverUrl);
        putInt32(static_cast<std::int32_t>(info.type));
    }
    const std::vector<std::uint8_t> &bytes() const { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
};

// Reads what a Writer wrote; a buffer that ends too early or holds a negative length throws
// std::runtime_error.
class Reader
{
public:
    Reader(const std::uint8_t *data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {
    }
    bool getBool() { return take(1)[0] != 0; }
    std::int32_t getInt32()
    {
        const std::uint8_t *p = take(4);
        std::uint32_t u = 0;
        for (int i = 0; i < 4; ++i)
            u |= std::uint32_t(p[i]) << (8 * i);
        return static_cast<std::int32_t>(u);
    }
    std::int64_t getInt64()
    {
        const std::uint8_t *p = take(8);
        std::uint64_t u = 0;
        for (int i = 0; i < 8; ++i)
            u |= std::uint64_t(p[i]) << (8 * i);
        return static_cast<std::int64_t>(u);
    }
    std::uint64_t getUInt64() { return static_cast<std::uint64_t>(getInt64()); }
    float getFloat()
    {
        const auto u = static_cast<std::uint32_t>(getInt32());
        float value = 0;
        std::memcpy(&value, &u, sizeof value);
        return value;
    }
    std::optional<double> getOptionalDouble()
    {
        if (!getBool())
            return std::nullopt;
        const std::uint64_t u = getUInt64();
        double value = 0;
        std::memcpy(&value, &u, sizeof value);
        return value;
    }
    std::string getText()
    {
        const std::int32_t length = getInt32();
        if (length < 0)
            throw std::runtime_error("negative text length");
        const std::uint8_t *p = take(static_cast<std::size_t>(length));
        return std::string(reinterpret_cast<const char *>(p), static_cast<std::size_t>(length));
    }
    std::optional<std::string> getOptionalText()
    {
        if (!getBool())
            return std::nullopt;
        return getText();
    }

    MediaInfo getMediaInfo()
    {
        MediaInfo info;
        info.id = getOptionalText();
        info.url = getText();
        info.title = getText();
        info.artist = getOptionalText();
        info.album = getOptionalText();
        info.coverUrl = getOptionalText();
        const std::int32_t type = getInt32();
        if (type < 0 || type > static_cast<std::int32_t>(MediaType::image))
            throw std::runtime_error("unknown media type");
        info.type = static_cast<MediaType>(type);
        return info;
    }
    bool atEnd() const { return m_offset == m_size; }

private:
    const std::uint8_t *take(std::size_t count)
    {
        if (count > m_size - m_offset)
            throw std::runtime_error("the buffer ends too early");
        const std::uint8_t *p = m_data + m_offset;
        m_offset += count;
        return p;
    }

    const std::uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_offset = 0;
};
} // namespace NativeAbi
