/*
 * Fills two picture slots in turn and flips between them, so a later cover is prepared in the slot
 * that is not on show. setCover() gets an entry through entryFor() and processed(). The first goes
 * straight into slot A; later ones wait in m_pending until the debounced switchImage() moves them
 * into the hidden slot. A cover that can't be processed leaves the slots as they are. setCover()
 * and loadDefaultBackground() check a QPointer after waiting, because the object may be destroyed
 * meanwhile.
 */
#include "views/covers/image_switcher_controller.h"

#include "core/async/async_primitives.h"
#include "core/async/error_text.h"
#include "core/log/app_logger.h"

#include <QCryptographicHash>
#include <QFile>
#include <QPointer>

namespace {
const QString kSwitcherTag = QStringLiteral("ImageSwitcherController");

// The view reads the picture from the cache file, else from the bytes themselves.
QUrl sourceOf(const ProcessedImage &image)
{
    if (!image.file.isEmpty())
        return QUrl::fromLocalFile(image.file);
    return QUrl(
        QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(image.bytes.toBase64()));
}

QCoro::Task<void> waitFor(Timer &timer, int delayMs)
{
    // The callback holds its own copy of this shared pointer, so the completion exists whichever
    // side ends first.
    auto done = AsyncCompletion<bool>::create();
    timer.startOnce(std::chrono::milliseconds(delayMs), [done] { done->complete(true); });
    co_await wait(done);
}
} // namespace

ImageSwitcherController::Environment ImageSwitcherController::defaultEnvironment()
{
    Environment env;
    env.processor = std::make_unique<ImageProcessor>(ImageProcessor::defaultCacheFolder());
    env.timers = QtTimer::factory();
    env.defaultAsset = QStringLiteral(":/Tonvale/Shell/assets/images/background.png");
    return env;
}

ImageSwitcherController::ImageSwitcherController(QObject *parent)
    : ImageSwitcherController(defaultEnvironment(), parent)
{
}

// m_switchDebounced is built before the body runs, so it tests for a missing timer factory itself.
// The body then fills the other gaps; the default load comes last because a QCoro task starts as
// soon as it is created and uses the processor.
ImageSwitcherController::ImageSwitcherController(Environment environment, QObject *parent)
    : QObject(parent)
    , m_env(std::move(environment))
    , m_switchDebounced(
          kSwitchDelayMs, [this] { switchImage(); },
          m_env.timers ? m_env.timers() : std::make_unique<QtTimer>())
{
    if (!m_env.processor)
        m_env.processor = std::make_unique<ImageProcessor>(ImageProcessor::defaultCacheFolder());
    if (!m_env.timers)
        m_env.timers = QtTimer::factory();
    if (!m_env.processCover)
        m_env.processCover = [](const ImageProcessor &processor, QString path) {
            return processor.processImage(std::move(path));
        };
    m_defaultLoad.emplace(loadDefaultBackground());
}

ImageSwitcherController::~ImageSwitcherController() = default;

QUrl ImageSwitcherController::firstSlotImage() const
{
    return m_slotA.isEmpty() ? m_defaultBackground.source : m_slotA.source;
}

QCoro::Task<void> ImageSwitcherController::loadDefaultBackground()
{
    QFile asset(m_env.defaultAsset);
    if (!asset.open(QIODevice::ReadOnly))
        co_return;
    const QByteArray bytes = asset.readAll();
    // The default's key is a hash of the asset's bytes, while a cover's key is the processor's
    // text.
    const QString key
        = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
    QPointer<ImageSwitcherController> self(this);
    try {
        const ProcessedImage image = co_await m_env.processor->processImageBytes(bytes,
            ImageProcessing{
                ImageProcessor::kDefaultWidth, ImageProcessor::kDefaultBlurRadius, 100});
        if (!self)
            co_return;
        m_defaultBackground = ImageEntry{sourceOf(image), key};
        Q_EMIT changed();
    } catch (...) {
        // Not a picture: the default stays empty.
    }
}

QCoro::Task<std::optional<ImageEntry>> ImageSwitcherController::processed(QString cover)
{
    // The processor lives as long as this object; the call holds what it needs itself.
    try {
        const ProcessedImage image = co_await m_env.processCover(*m_env.processor, cover);
        co_return ImageEntry{sourceOf(image), image.text};
    } catch (...) {
        logWarning(kSwitcherTag,
            QStringLiteral("封面图片解析失败: ") + errorText(std::current_exception()));
    }
    // No entry: setCover() returns early and the picture on show stays.
    co_return std::nullopt;
}

QCoro::Task<std::optional<ImageEntry>> ImageSwitcherController::entryFor(
    std::optional<QString> cover)
{
    // The fallback is still empty while the default hasn't loaded. Slot A then stays empty and the
    // next setCover() takes the direct way again; once slot A is filled, setCover() drops an empty
    // entry.
    if (!cover) {
        // A copy: QCoro moves what co_return is given, even a member.
        const std::optional<ImageEntry> fallback = m_defaultBackground;
        co_return fallback;
    }
    co_return co_await processed(*cover);
}

QCoro::Task<void> ImageSwitcherController::setCover(std::optional<QString> cover)
{
    QPointer<ImageSwitcherController> self(this);
    // With nothing to fade from, the first picture skips both delays.
    if (m_slotA.isEmpty()) {
        const std::optional<ImageEntry> entry = co_await entryFor(cover);
        if (!self || !entry)
            co_return;
        m_slotA = *entry;
        Q_EMIT changed();
        co_return;
    }
    // Each call waits on a timer of its own: overlapping calls all take their turn, and the
    // debounce below decides which entry is shown.
    std::unique_ptr<Timer> delay = m_env.timers();
    // Covers given at 0 and 1000 ms are taken at about 1500 and 2500 ms. The second restarts the
    // 2000 ms debounce, so one switch follows at about 4500 ms, plus processing time.
    co_await waitFor(*delay, kCoverDelayMs);
    if (!self)
        co_return;
    const std::optional<ImageEntry> entry = co_await entryFor(cover);
    // visible() is read after the waits, so the key is compared with the slot on show now, not at
    // the time of the call.
    if (!self || !entry || entry->isEmpty() || entry->key == visible().key)
        co_return;
    m_pending = *entry;
    m_switchDebounced.call();
}

void ImageSwitcherController::switchImage()
{
    // Starting with A on show, the first switch fills B and shows it, the second fills A, and so
    // on. Slot and flag both change before the one signal, so the view reads them together.
    if (m_slotB.isEmpty() || m_showingA) {
        m_slotB = m_pending;
        m_showingA = false;
    } else {
        m_slotA = m_pending;
        m_showingA = true;
    }
    Q_EMIT changed();
}
