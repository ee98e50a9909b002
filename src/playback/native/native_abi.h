#pragma once

#include <cstdint>

// What the app and its native helper library must agree on. The hash changes whenever the
// calls between the two change, so an app never drives a library built for other calls.
namespace NativeAbi {
inline constexpr std::uint32_t kContentHash = 0x7A3C1E05u;
inline constexpr const char *kLibraryName = "tonvale_native";
inline constexpr const char *kHashSymbol = "tonvale_native_content_hash";
} // namespace NativeAbi
