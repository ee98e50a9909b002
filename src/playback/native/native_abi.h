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
inline constexpr std::uint32_t kContentHash = 0x7A3C1E18u;
inline constexpr const char *kLibraryName = "tonvale_native";
inline constexpr const char *kHashSymbol = "tonvale_native_content_hash";
// int tonvale_native_call(const uint8_t *request, size_t size, uint8_t **reply,
//                         size_t *replySize): 0 when a reply was written; the reply is
// released with tonvale_native_free.
inline constexpr const char *kCallSymbol = "tonvale_native_call";
inline constexpr const char *kFreeSymbol = "tonvale_native_free";

using CallFunction = int (*)(const std::uint8_t *, std::size_t, std::uint8_t **, std::size_t *);
using FreeFunction = void (*)(std::uint8_t *);

enum class Call : std::int32_t {
    // audio file path -> optional lyric text
    readEmbeddedLyrics = 24,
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
