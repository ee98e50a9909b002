#pragma once

#include <QCoroTask>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace NativeAbi {
class Reader;
}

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

// The replay gain tags of an audio file: gains in dB, peaks as linear amplitudes.
struct FileReplayGain
{
    std::optional<double> trackGain;
    std::optional<double> trackPeak;
    std::optional<double> albumGain;
    std::optional<double> albumPeak;
};
// Read off the event loop; the same failures as readEmbeddedLyrics.
QCoro::Task<FileReplayGain> readReplayGain(QString path);

// The kinds of handle the library gives out.
enum class HandleKind { dlna, render };

// One reference to a handle of the library; the last copy gives it back. A handle made with
// `detached` (tests' stand-ins) gives nothing back.
class Handle
{
public:
    Handle() = default;
    static Handle adopt(HandleKind kind, std::uint64_t id);
    static Handle detached(std::uint64_t id);
    std::uint64_t id() const { return m_ref ? m_ref->id : 0; }
    explicit operator bool() const { return m_ref != nullptr; }
    bool operator==(const Handle &other) const { return id() == other.id(); }

private:
    struct Ref
    {
        std::uint64_t id = 0;
        void (*release)(std::uint64_t) = nullptr;
        ~Ref();
    };
    std::shared_ptr<const Ref> m_ref;
};

// One call with its id and arguments already written: run off the event loop (`call`) or at
// once on the caller's thread (`callNow`, for the calls the library answers without waiting).
// The result is what follows the success flag; a failure throws std::runtime_error with the
// library's text, a call before init std::logic_error.
QCoro::Task<std::vector<std::uint8_t>> call(std::vector<std::uint8_t> request);
std::vector<std::uint8_t> callNow(const std::vector<std::uint8_t> &request);

// A stream the library feeds: each item reaches `listener` on the app's thread, read from the
// bytes after the port, until the port is closed.
std::int64_t openPort(std::function<void(NativeAbi::Reader &)> listener);
void closePort(std::int64_t port);
} // namespace NativeLibrary

// Checks that the media engine (libmpv) is loaded and speaks the client API this app was
// built for; throws std::runtime_error naming the library otherwise.
void initMediaEngine();
