/*
 * Loads the native helper library, checks that its content hash matches the app's, and carries
 * calls to it as byte requests and replies. NativeLibrary::init fills the global entry points that
 * later calls and handles use. A request goes through invoke, either on a pool thread with the
 * reply posted back to the application's thread, or directly on the caller's; the flag at the
 * front of the reply then decides between a result and an exception. Stream items travel the other
 * way, through onStreamItem to the listener of their port. The libmpv version check stands apart
 * and needs none of this.
 */
#include "playback/native_library.h"

#include "core/async/async_primitives.h"
#include "playback/native/native_abi.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QThreadPool>

#include <mpv/client.h>

#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

namespace {
using HashFunction = std::uint32_t (*)();

// The library stays loaded for the process (a QLibrary that goes does not unload it); only its
// resolved entry is kept, so no QObject of ours outlives the application.
HashFunction g_nativeHash = nullptr;
// Null until init has succeeded, which is what the checks in front of each call test.
NativeAbi::CallFunction g_call = nullptr;
NativeAbi::FreeFunction g_free = nullptr;
NativeAbi::ReleaseFunction g_releaseDlna = nullptr;
NativeAbi::ReleaseFunction g_releaseRender = nullptr;
// Set only after the version check has passed, so a failed check is repeated by the next
// initMediaEngine.
bool g_mediaEngineReady = false;

// Stream ports and their listeners, touched on the app's thread only.
std::map<std::int64_t, std::function<void(NativeAbi::Reader &)>> g_ports;
// Only ever counts up, so a late item for a closed port finds no listener instead of reaching a
// newer one.
std::int64_t g_nextPort = 1;

// Called on the library's own thread: the item is copied and handed to the app's thread.
void onStreamItem(const std::uint8_t *data, std::size_t size)
{
    QObject *loop = QCoreApplication::instance();
    if (!loop || !data)
        return;
    // The queued function runs after this one has returned, when the library's buffer may be gone.
    std::vector<std::uint8_t> bytes(data, data + size);
    QMetaObject::invokeMethod(
        loop,
        [bytes = std::move(bytes)] {
            // The try covers the listener too: a std::exception it throws is swallowed here and
            // does not reach Qt's event loop.
            try {
                NativeAbi::Reader in(bytes.data(), bytes.size());
                // Reading the port moves the reader past it, so the listener starts at the item
                // itself.
                const auto it = g_ports.find(in.getInt64());
                if (it == g_ports.end())
                    return;
                const auto listener = it->second; // the listener may close its own port
                listener(in);
            } catch (const std::exception &) {
                // a malformed item is dropped
            }
        },
        Qt::QueuedConnection);
}

// What one call brought back: the reply bytes, or the reason there are none.
struct CallReply
{
    std::vector<std::uint8_t> bytes;
    // Filled only when the call gave no reply at all. A failure the library reports itself is
    // found in the bytes, behind a false flag.
    std::string failure;
};

// Blocks the calling thread until the library has answered. It uses only its arguments, so it can
// run on a pool worker without reading the globals.
CallReply invoke(NativeAbi::CallFunction call, NativeAbi::FreeFunction release,
    const std::vector<std::uint8_t> &request)
{
    std::uint8_t *reply = nullptr;
    std::size_t size = 0;
    // A non-zero code means the library set no reply, so there is nothing to release on this path.
    if (call(request.data(), request.size(), &reply, &size) != 0 || !reply)
        return {{}, "the native library gave no reply"};
    // The bytes are copied before the library's buffer is given back; in the other order the copy
    // would read freed memory.
    CallReply result{std::vector<std::uint8_t>(reply, reply + size), {}};
    release(reply);
    return result;
}

// Runs one call on a worker of the thread pool (the library's work never blocks the event
// loop) and resumes with its reply on the loop's thread.
QCoro::Task<CallReply> callOffLoop(std::vector<std::uint8_t> request)
{
    auto done = AsyncCompletion<CallReply>::create();
    QObject *loop = QCoreApplication::instance();
    if (!loop)
        throw std::logic_error("the native library is called without an application object");
    // The entry points are copied into the task here, so the worker does not read the globals.
    QThreadPool::globalInstance()->start(
        [request = std::move(request), done, call = g_call, release = g_free, loop] {
            CallReply reply = invoke(call, release, request);
            // The completion is posted to the application object's thread, so the waiting
            // coroutine resumes there and not on the worker.
            QMetaObject::invokeMethod(
                loop, [done, reply = std::move(reply)] { done->complete(reply); },
                Qt::QueuedConnection);
        });
    co_return co_await wait(done);
}

QString fileName()
{
    return QStringLiteral("lib") + QString::fromLatin1(NativeAbi::kLibraryName)
        + QStringLiteral(".so");
}

std::unique_ptr<QLibrary> load()
{
    const QString primary = NativeLibrary::primaryPath();
    auto library = std::make_unique<QLibrary>();
    // Only existence decides. A primary file that exists but does not load ends in the exception
    // below, without a try at the other places.
    if (QFileInfo::exists(primary)) {
        library->setFileName(primary);
    } else {
        // Installed beside the program, or on the system's library path.
        const QString beside = QCoreApplication::instance()
            ? QDir(QCoreApplication::applicationDirPath()).filePath(fileName())
            : QString();
        // A bare name without a folder leaves the search to the system's loader, and QLibrary adds
        // the platform's prefix and suffix.
        library->setFileName(
            QFileInfo::exists(beside) ? beside : QString::fromLatin1(NativeAbi::kLibraryName));
    }
    if (!library->load())
        throw std::runtime_error(
            "cannot load the native library: " + library->errorString().toStdString());
    return library;
}
} // namespace

// An unset and an empty variable count the same: both give the build folder fixed at compile time.
QString NativeLibrary::primaryPath()
{
    const QString dir = qEnvironmentVariable("TONVALE_NATIVE_DIR");
    if (!dir.isEmpty())
        return QDir(dir).filePath(fileName());
    return QDir(QString::fromUtf8(TONVALE_NATIVE_BUILD_DIR)).filePath(fileName());
}

// Every entry is resolved into a local first, and the globals are assigned only after the last
// check. A failure on the way therefore leaves the app uninitialized, and init can be called
// again.
void NativeLibrary::init()
{
    if (g_nativeHash)
        throw std::logic_error("NativeLibrary.init has already been called");
    std::unique_ptr<QLibrary> library = load();
    const auto hash = reinterpret_cast<HashFunction>(library->resolve(NativeAbi::kHashSymbol));
    if (!hash)
        throw std::logic_error("the native library has no content hash");
    // Compared before the call entry is used, because requests and replies carry no description of
    // their own layout: both sides must agree on it beforehand.
    if (hash() != NativeAbi::kContentHash)
        throw std::logic_error("the native library was built for other calls (content hash "
            + std::to_string(hash()) + ", expected " + std::to_string(NativeAbi::kContentHash)
            + ")");
    const auto call
        = reinterpret_cast<NativeAbi::CallFunction>(library->resolve(NativeAbi::kCallSymbol));
    const auto release
        = reinterpret_cast<NativeAbi::FreeFunction>(library->resolve(NativeAbi::kFreeSymbol));
    if (!call || !release)
        throw std::logic_error("the native library has no call entry");
    const auto releaseDlna = reinterpret_cast<NativeAbi::ReleaseFunction>(
        library->resolve(NativeAbi::kReleaseDlnaSymbol));
    const auto releaseRender = reinterpret_cast<NativeAbi::ReleaseFunction>(
        library->resolve(NativeAbi::kReleaseRenderSymbol));
    const auto setSink = reinterpret_cast<NativeAbi::SetStreamSinkFunction>(
        library->resolve(NativeAbi::kStreamSinkSymbol));
    if (!releaseDlna || !releaseRender || !setSink)
        throw std::logic_error("the native library has no handle or stream entry");
    setSink(&onStreamItem);
    g_call = call;
    g_free = release;
    g_releaseDlna = releaseDlna;
    g_releaseRender = releaseRender;
    g_nativeHash = hash;
}

QCoro::Task<std::optional<QString>> NativeLibrary::readEmbeddedLyrics(QString path)
{
    if (!g_call)
        throw std::logic_error("NativeLibrary.init has not been called");
    NativeAbi::Writer request;
    request.putInt32(static_cast<std::int32_t>(NativeAbi::Call::readEmbeddedLyrics));
    // encodeName turns the path into the bytes the file system uses, which is what the library
    // needs to open the file.
    request.putText(QFile::encodeName(path).toStdString());
    std::vector<std::uint8_t> bytes = request.bytes();
    const CallReply reply = co_await callOffLoop(std::move(bytes));
    if (!reply.failure.empty())
        throw std::runtime_error(reply.failure);
    NativeAbi::Reader in(reply.bytes.data(), reply.bytes.size());
    // False means the library failed, and the next text is its reason.
    if (!in.getBool())
        throw std::runtime_error(in.getText());
    const std::optional<std::string> lyric = in.getOptionalText();
    // A file without a lyric is a successful answer, so it gives none and does not throw.
    if (!lyric)
        co_return std::nullopt;
    co_return QString::fromStdString(*lyric);
}

QCoro::Task<NativeLibrary::FileReplayGain> NativeLibrary::readReplayGain(QString path)
{
    if (!g_call)
        throw std::logic_error("NativeLibrary.init has not been called");
    NativeAbi::Writer request;
    request.putInt32(static_cast<std::int32_t>(NativeAbi::Call::readReplayGain));
    request.putText(QFile::encodeName(path).toStdString());
    std::vector<std::uint8_t> bytes = request.bytes();
    const CallReply reply = co_await callOffLoop(std::move(bytes));
    if (!reply.failure.empty())
        throw std::runtime_error(reply.failure);
    NativeAbi::Reader in(reply.bytes.data(), reply.bytes.size());
    if (!in.getBool())
        throw std::runtime_error(in.getText());
    FileReplayGain gain;
    // Must keep the order in which the library writes the values. A swap would raise no error, as
    // all four have the same type, but a peak would pass for a gain.
    gain.trackGain = in.getOptionalDouble();
    gain.trackPeak = in.getOptionalDouble();
    gain.albumGain = in.getOptionalDouble();
    gain.albumPeak = in.getOptionalDouble();
    co_return gain;
}

namespace {
std::vector<std::uint8_t> resultOf(const CallReply &reply)
{
    if (!reply.failure.empty())
        throw std::runtime_error(reply.failure);
    NativeAbi::Reader in(reply.bytes.data(), reply.bytes.size());
    if (!in.getBool())
        throw std::runtime_error(in.getText());
    // Cuts off the one-byte success flag: a reply of 9 bytes gives back the last 8, for the caller
    // to read from the start.
    return std::vector<std::uint8_t>(reply.bytes.begin() + 1, reply.bytes.end());
}
} // namespace

QCoro::Task<std::vector<std::uint8_t>> NativeLibrary::call(std::vector<std::uint8_t> request)
{
    if (!g_call)
        throw std::logic_error("NativeLibrary.init has not been called");
    const CallReply reply = co_await callOffLoop(std::move(request));
    co_return resultOf(reply);
}

// Skips the thread pool, so it needs no application object but holds up the calling thread for as
// long as the library works.
std::vector<std::uint8_t> NativeLibrary::callNow(const std::vector<std::uint8_t> &request)
{
    if (!g_call)
        throw std::logic_error("NativeLibrary.init has not been called");
    return resultOf(invoke(g_call, g_free, request));
}

// Takes over one reference of the library's. Adopt each one once and copy the Handle from then on:
// copies share a Ref, while a second adopt would make its own and release the id twice.
NativeLibrary::Handle NativeLibrary::Handle::adopt(HandleKind kind, std::uint64_t id)
{
    Handle handle;
    auto ref = std::make_shared<Ref>();
    ref->id = id;
    ref->release = kind == HandleKind::dlna ? g_releaseDlna : g_releaseRender;
    handle.m_ref = std::move(ref);
    return handle;
}

NativeLibrary::Handle NativeLibrary::Handle::detached(std::uint64_t id)
{
    Handle handle;
    auto ref = std::make_shared<Ref>();
    ref->id = id;
    handle.m_ref = std::move(ref);
    return handle;
}

// Runs when the last Handle copy goes, on whichever thread that happens. A detached handle has a
// null release and is skipped.
NativeLibrary::Handle::Ref::~Ref()
{
    if (release)
        release(id);
}

// The returned number has to stand at the front of each item the library sends, as onStreamItem
// finds the listener by it.
std::int64_t NativeLibrary::openPort(std::function<void(NativeAbi::Reader &)> listener)
{
    const std::int64_t port = g_nextPort++;
    g_ports[port] = std::move(listener);
    return port;
}

// Items already queued for the port are dropped when they arrive. Closing an unknown port does
// nothing.
void NativeLibrary::closePort(std::int64_t port)
{
    g_ports.erase(port);
}

bool NativeLibrary::isInitialized()
{
    return g_nativeHash != nullptr;
}

std::uint32_t NativeLibrary::contentHash()
{
    if (!g_nativeHash)
        throw std::logic_error("NativeLibrary.init has not been called");
    return g_nativeHash();
}

void initMediaEngine()
{
    if (g_mediaEngineReady)
        return;
    // The major version is in the upper 16 bits and the minor in the lower: 0x20001 reads as 2.1.
    const unsigned long version = mpv_client_api_version();
    // The major version must match the headers; a newer minor version is compatible.
    if ((version >> 16) != (MPV_CLIENT_API_VERSION >> 16))
        throw std::runtime_error("libmpv client API " + std::to_string(version >> 16) + "."
            + std::to_string(version & 0xffff) + " does not match libmpv "
            + std::to_string(MPV_CLIENT_API_VERSION >> 16));
    g_mediaEngineReady = true;
}
