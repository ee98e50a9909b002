#include "playback/native_library.h"

#include <mpv/client.h>

#include <stdexcept>
#include <string>

namespace {
bool g_nativeInitialized = false;
bool g_mediaEngineReady = false;
} // namespace

void NativeLibrary::init()
{
    if (g_nativeInitialized)
        throw std::logic_error("NativeLibrary.init has already been called");
    g_nativeInitialized = true;
}

bool NativeLibrary::isInitialized()
{
    return g_nativeInitialized;
}

void initMediaEngine()
{
    if (g_mediaEngineReady)
        return;
    const unsigned long version = mpv_client_api_version();
    // The major version must match the headers; a newer minor version is compatible.
    if ((version >> 16) != (MPV_CLIENT_API_VERSION >> 16))
        throw std::runtime_error("libmpv client API " + std::to_string(version >> 16) + "."
            + std::to_string(version & 0xffff) + " does not match libmpv "
            + std::to_string(MPV_CLIENT_API_VERSION >> 16));
    g_mediaEngineReady = true;
}
