// The native helper library: loaded by the app at start, found by the content hash it
// reports, and driven through one call entry (see native_abi.h).
#include "playback/native/dlna_control_point.h"
#include "playback/native/embedded_lyrics.h"
#include "playback/native/native_abi.h"
#include "playback/native/replay_gain_tags.h"

#include <cstdlib>
#include <exception>

#define TONVALE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Reads the call number first, then the arguments in the order the caller wrote them, and writes a
// true flag ahead of any result. An exception from the called function leaves through here to
// tonvale_native_call, which replaces whatever was written with a failure reply.
void dispatch(NativeAbi::Reader &in, NativeAbi::Writer &out)
{
    // The number is cast without a check: one that fits no case drops out of the switch to the
    // throw at the end.
    const auto call = static_cast<NativeAbi::Call>(in.getInt32());
    using NativeAbi::Call;
    switch (call) {
    case Call::searchRenderers: {
        const std::uint64_t dlna = in.getUInt64();
        const std::int32_t seconds = in.getInt32();
        const auto found = NativeDlna::search(dlna, seconds);
        out.putBool(true);
        // The count goes ahead of the pairs so the caller knows how many to read. Two renderers
        // give true, 2, key, handle, key, handle.
        out.putInt32(static_cast<std::int32_t>(found.size()));
        for (const auto &renderer : found) {
            out.putText(renderer.key);
            out.putUInt64(renderer.render);
        }
        return;
    }
    case Call::createDlna:
        out.putBool(true);
        out.putUInt64(NativeDlna::createDlna());
        return;
    case Call::mediaInfo: {
        const auto media = NativeDlna::mediaInfo(in.getUInt64());
        out.putBool(true);
        // The second flag tells whether there is any media. Having none is still a successful
        // call, answered with true, false and nothing more.
        out.putBool(media.has_value());
        if (media)
            out.putMediaInfo(*media);
        return;
    }
    case Call::playbackState: {
        const auto state = NativeDlna::playbackState(in.getUInt64());
        out.putBool(true);
        out.putInt32(static_cast<std::int32_t>(state));
        return;
    }
    case Call::rendererText:
    case Call::rendererName: {
        const std::uint64_t render = in.getUInt64();
        // Both calls take one handle and answer with one text, so only the function asked differs.
        const std::string text = call == Call::rendererText ? NativeDlna::rendererText(render)
                                                            : NativeDlna::rendererName(render);
        out.putBool(true);
        out.putText(text);
        return;
    }
    case Call::pause:
    case Call::play: {
        const std::uint64_t render = in.getUInt64();
        call == Call::pause ? NativeDlna::pause(render) : NativeDlna::play(render);
        out.putBool(true);
        return;
    }
    case Call::position: {
        const auto [duration, position] = NativeDlna::position(in.getUInt64());
        out.putBool(true);
        out.putUInt64(duration);
        out.putUInt64(position);
        return;
    }
    case Call::renewSubscription:
        NativeDlna::renewSubscription(in.getUInt64());
        out.putBool(true);
        return;
    case Call::seek: {
        // The handle is read in a statement of its own because C++ does not fix the order in which
        // function arguments are evaluated. Two reads inside one argument list could take the
        // bytes the wrong way round.
        const std::uint64_t render = in.getUInt64();
        NativeDlna::seek(render, in.getInt64());
        out.putBool(true);
        return;
    }
    case Call::loadMedia: {
        const std::uint64_t render = in.getUInt64();
        NativeDlna::loadMedia(render, in.getMediaInfo());
        out.putBool(true);
        return;
    }
    case Call::setVolume: {
        const std::uint64_t render = in.getUInt64();
        NativeDlna::setVolume(render, in.getFloat());
        out.putBool(true);
        return;
    }
    case Call::subscribe: {
        const std::uint64_t render = in.getUInt64();
        NativeDlna::subscribe(render, in.getInt64());
        out.putBool(true);
        return;
    }
    case Call::unsubscribe:
        NativeDlna::unsubscribe(in.getUInt64());
        out.putBool(true);
        return;
    case Call::readEmbeddedLyrics: {
        const std::string path = in.getText();
        const std::optional<std::string> lyric = readEmbeddedLyrics(path);
        out.putBool(true);
        out.putOptionalText(lyric);
        return;
    }
    case Call::readReplayGain: {
        const ReplayGainTags tags = readReplayGainTags(in.getText());
        out.putBool(true);
        // All four values are written, present or not, in the order in which
        // NativeLibrary::readReplayGain reads them back.
        for (const std::optional<double> &value :
            {tags.trackGain, tags.trackPeak, tags.albumGain, tags.albumPeak})
            out.putOptionalDouble(value);
        return;
    }
    }
    // Reached only by a number without a case, since each case returns. The text travels to the
    // caller in the failure reply.
    throw std::runtime_error("unknown call " + std::to_string(static_cast<int>(call)));
}

} // namespace

// NativeLibrary::init compares this with its own constant before it resolves the other entries.
TONVALE_EXPORT std::uint32_t tonvale_native_content_hash()
{
    return NativeAbi::kContentHash;
}

// Returns 0 whenever a reply was delivered, even one that reports a failure. It returns -1 when
// there is nowhere to put the reply or no memory for it, and then leaves both outputs untouched.
TONVALE_EXPORT int tonvale_native_call(
    const std::uint8_t *request, std::size_t size, std::uint8_t **reply, std::size_t *replySize)
{
    // Checked before dispatch, so a call whose answer could not be delivered has no effect.
    if (!reply || !replySize)
        return -1;
    NativeAbi::Writer out;
    try {
        NativeAbi::Reader in(request, size);
        dispatch(in, out);
    } catch (const std::exception &e) {
        // A fresh writer drops what a case had already written. Otherwise the reply could start
        // with true and half a result.
        out = NativeAbi::Writer();
        out.putBool(false);
        out.putText(e.what());
    } catch (...) {
        out = NativeAbi::Writer();
        out.putBool(false);
        out.putText("unknown failure");
    }
    const std::vector<std::uint8_t> &bytes = out.bytes();
    // The writer's bytes end with this function, so the reply is a malloc copy that the caller
    // must give back through tonvale_native_free.
    auto *buffer = static_cast<std::uint8_t *>(std::malloc(bytes.size()));
    if (!buffer)
        return -1;
    std::memcpy(buffer, bytes.data(), bytes.size());
    *reply = buffer;
    *replySize = bytes.size();
    return 0;
}

// Pairs with the malloc in tonvale_native_call, so allocation and release stay within the library.
// A null pointer does nothing.
TONVALE_EXPORT void tonvale_native_free(std::uint8_t *reply)
{
    std::free(reply);
}

TONVALE_EXPORT void tonvale_native_release_dlna(std::uint64_t handle)
{
    NativeDlna::releaseDlna(handle);
}

TONVALE_EXPORT void tonvale_native_release_render(std::uint64_t handle)
{
    NativeDlna::releaseRender(handle);
}

TONVALE_EXPORT void tonvale_native_set_stream_sink(NativeAbi::StreamSink sink)
{
    NativeDlna::setStreamSink(sink);
}
