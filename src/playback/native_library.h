#pragma once

#include <QCoroTask>
#include <QString>

#include <cstdint>
#include <optional>

// The app's native helper library (DLNA control, embedded lyrics, image helpers), loaded once
// per process: from the folder named by TONVALE_NATIVE_DIR, else from the development build
// folder, else by name from the program's folder and the system's library path.
namespace NativeLibrary {
// A second call, or a library whose content hash differs from the app's, fails with
// std::logic_error; a library that cannot be loaded with std::runtime_error.
void init();
bool isInitialized();
// The loaded library's content hash; std::logic_error before init.
std::uint32_t contentHash();
// The file init tries first.
QString primaryPath();

// The lyric embedded in an audio file (ID3v2, Xiph comment or MP4 tags), read off the event
// loop; none when the file has none. Throws std::logic_error before init and
// std::runtime_error with the library's text when the file cannot be read.
QCoro::Task<std::optional<QString>> readEmbeddedLyrics(QString path);
} // namespace NativeLibrary

// Checks that the media engine (libmpv) is loaded and speaks the client API this app was
// built for; throws std::runtime_error naming the library otherwise.
void initMediaEngine();
