// The native helper library: loaded by the app at start, found by the content hash it
// reports, and driven through one call entry (see native_abi.h).
#include "playback/native/embedded_lyrics.h"
#include "playback/native/native_abi.h"

#include <cstdlib>
#include <exception>

#define TONVALE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

void dispatch(NativeAbi::Reader &in, NativeAbi::Writer &out)
{
    const auto call = static_cast<NativeAbi::Call>(in.getInt32());
    switch (call) {
    case NativeAbi::Call::readEmbeddedLyrics: {
        const std::string path = in.getText();
        const std::optional<std::string> lyric = readEmbeddedLyrics(path);
        out.putBool(true);
        out.putOptionalText(lyric);
        return;
    }
    }
    throw std::runtime_error("unknown call " + std::to_string(static_cast<int>(call)));
}

} // namespace

TONVALE_EXPORT std::uint32_t tonvale_native_content_hash()
{
    return NativeAbi::kContentHash;
}

TONVALE_EXPORT int tonvale_native_call(
    const std::uint8_t *request, std::size_t size, std::uint8_t **reply, std::size_t *replySize)
{
    if (!reply || !replySize)
        return -1;
    NativeAbi::Writer out;
    try {
        NativeAbi::Reader in(request, size);
        dispatch(in, out);
    } catch (const std::exception &e) {
        out = NativeAbi::Writer();
        out.putBool(false);
        out.putText(e.what());
    } catch (...) {
        out = NativeAbi::Writer();
        out.putBool(false);
        out.putText("unknown failure");
    }
    const std::vector<std::uint8_t> &bytes = out.bytes();
    auto *buffer = static_cast<std::uint8_t *>(std::malloc(bytes.size()));
    if (!buffer)
        return -1;
    std::memcpy(buffer, bytes.data(), bytes.size());
    *reply = buffer;
    *replySize = bytes.size();
    return 0;
}

TONVALE_EXPORT void tonvale_native_free(std::uint8_t *reply)
{
    std::free(reply);
}
