// The native helper library: loaded by the app at start, found by the content hash it
// reports.
#include "playback/native/native_abi.h"

extern "C" __attribute__((visibility("default"))) std::uint32_t tonvale_native_content_hash()
{
    return NativeAbi::kContentHash;
}
