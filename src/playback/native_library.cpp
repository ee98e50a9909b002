#include "playback/native_library.h"

#include "playback/native/native_abi.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <mpv/client.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {
using HashFunction = std::uint32_t (*)();

// The library stays loaded for the process (a QLibrary that goes does not unload it); only its
// resolved entry is kept, so no QObject of ours outlives the application.
HashFunction g_nativeHash = nullptr;
bool g_mediaEngineReady = false;

QString fileName()
{
    return QStringLiteral("lib") + QString::fromLatin1(NativeAbi::kLibraryName)
        + QStringLiteral(".so");
}

std::unique_ptr<QLibrary> load()
{
    const QString primary = NativeLibrary::primaryPath();
    auto library = std::make_unique<QLibrary>();
    if (QFileInfo::exists(primary)) {
        library->setFileName(primary);
    } else {
        // Installed beside the program, or on the system's library path.
        const QString beside = QCoreApplication::instance()
            ? QDir(QCoreApplication::applicationDirPath()).filePath(fileName())
            : QString();
        library->setFileName(
            QFileInfo::exists(beside) ? beside : QString::fromLatin1(NativeAbi::kLibraryName));
    }
    if (!library->load())
        throw std::runtime_error(
            "cannot load the native library: " + library->errorString().toStdString());
    return library;
}
} // namespace

QString NativeLibrary::primaryPath()
{
    const QString dir = qEnvironmentVariable("TONVALE_NATIVE_DIR");
    if (!dir.isEmpty())
        return QDir(dir).filePath(fileName());
    return QDir(QString::fromUtf8(TONVALE_NATIVE_BUILD_DIR)).filePath(fileName());
}

void NativeLibrary::init()
{
    if (g_nativeHash)
        throw std::logic_error("NativeLibrary.init has already been called");
    std::unique_ptr<QLibrary> library = load();
    const auto hash = reinterpret_cast<HashFunction>(library->resolve(NativeAbi::kHashSymbol));
    if (!hash)
        throw std::logic_error("the native library has no content hash");
    if (hash() != NativeAbi::kContentHash)
        throw std::logic_error("the native library was built for other calls (content hash "
            + std::to_string(hash()) + ", expected " + std::to_string(NativeAbi::kContentHash)
            + ")");
    g_nativeHash = hash;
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
    const unsigned long version = mpv_client_api_version();
    // The major version must match the headers; a newer minor version is compatible.
    if ((version >> 16) != (MPV_CLIENT_API_VERSION >> 16))
        throw std::runtime_error("libmpv client API " + std::to_string(version >> 16) + "."
            + std::to_string(version & 0xffff) + " does not match libmpv "
            + std::to_string(MPV_CLIENT_API_VERSION >> 16));
    g_mediaEngineReady = true;
}
