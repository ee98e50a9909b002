/*
 * Keeps the picture behind the app's pages: copies it in, blurs it, stores it in the theme
 * settings and removes leftovers. importPicture makes a temporary copy, applyBlurAsync renders
 * blurred previews of it, and saveAsync renames both files to one new stem, then stores path, blur
 * and primary colour. m_source holds the unblurred file and m_shown the one on display. File names
 * tie the parts together, since backgroundImageSource finds the blurred copy from the stored path
 * and blur alone, and cleaning goes by stem. The page may close while a coroutine waits, so each
 * checks a QPointer before it touches members again.
 */
#include "shell/background/custom_background.h"

#include "core/async/detached.h"
#include "core/image/color_palette.h"
#include "core/image/image_processor.h"
#include "playback/cover_palette.h"
#include "service/settings/app_settings.h"
#include "shell/theme/theme_colors.h"
#include "store/cache/custom_cache_manager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {
// Drops the fraction, so a blur of 12.9 gives "12" in the file name.
QString blurNumber(double blur)
{
    return QString::number(qint64(std::trunc(blur)));
}

bool isFile(const std::optional<QString> &path)
{
    return path && !path->isEmpty() && QFileInfo(*path).isFile();
}

// A stem of "origin_bg_<ms>" owns "origin_bg_<ms>.jpg" and "origin_bg_<ms>_<blur>.jpg".
bool belongsTo(const QString &fileName, const QString &stem)
{
    // The underscore is part of the test so that the stem "origin_bg_17" does not also claim
    // "origin_bg_170.jpg".
    return fileName == stem + u".jpg"_qs || fileName.startsWith(stem + u'_');
}

// Cutting three characters turns "qrc:/..." into the resource path ":/...".
QString defaultBackgroundFile()
{
    // The same picture as kDefaultBackgroundSource, as a file name QImageReader reads.
    return QString::fromLatin1(kDefaultBackgroundSource).mid(3);
}
} // namespace

QCoro::Task<QString> blurredBackgroundVariant(QString path, double blur)
{
    const std::optional<float> maxSide = 500.0f;
    // A blur of 50 gives a sigma of 10 pixels, measured on the copy already reduced to 500 pixels
    // on its longer side.
    const std::optional<float> sigma = float(0.2 * blur);
    const ProcessedImage image = co_await ImageProcessor::processAsync(path, maxSide, sigma);
    const QString target = blurredBackgroundName(path, blur);
    QDir().mkpath(QFileInfo(target).absolutePath());
    // QSaveFile replaces the target only on commit, so a failed write leaves an earlier copy of
    // the same name intact.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(image.bytes) != image.bytes.size()
        || !file.commit())
        throw std::runtime_error("cannot write the blurred background " + target.toStdString());
    co_return target;
}

QString backgroundImageSource(const ThemeSettings &theme)
{
    if (!theme.customBackground || theme.customBackground->isEmpty())
        return QString::fromLatin1(kDefaultBackgroundSource);
    QString path = *theme.customBackground;
    const double blur = theme.customBackgroundBlur.value_or(0.0);
    // The name is derived, not stored, so the file saveAsync leaves behind must carry exactly this
    // name. If the blurred copy is missing, the default picture is used, not the unblurred one.
    if (blur > 0)
        path = blurredBackgroundName(path, blur);
    if (!QFileInfo(path).isFile())
        return QString::fromLatin1(kDefaultBackgroundSource);
    return QUrl::fromLocalFile(path).toString();
}

void cleanUnusedBackgrounds(const QString &folder, const std::optional<QString> &currentBackground)
{
    // Only the last suffix is cut: "origin_bg_1700.jpg" gives "origin_bg_1700".
    const QString stem = currentBackground && !currentBackground->isEmpty()
        ? QFileInfo(*currentBackground).completeBaseName()
        : QString();
    const QFileInfoList files = QDir(folder).entryInfoList(
        QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    // An empty stem would match hardly any name in belongsTo, and the loop would then delete
    // nearly the whole folder.
    if (stem.isEmpty())
        return;
    for (const QFileInfo &file : files) {
        if (belongsTo(file.fileName(), stem))
            continue;
        // QFile::remove on a link removes the link, not its target.
        QFile::remove(file.absoluteFilePath());
    }
}

CustomBackgroundController::CustomBackgroundController(QObject *parent)
    : CustomBackgroundController(
        CustomCacheManager::instance().backgroundDirectory(), &Clock::system(), parent)
{
}

CustomBackgroundController::CustomBackgroundController(QString folder, const Clock *clock,
    QObject *parent, std::unique_ptr<Timer> previewTimer, TimerFactory paletteTimers)
    : QObject(parent)
    , m_folder(std::move(folder))
    , m_clock(clock)
    , m_paletteTimers(std::move(paletteTimers))
    , m_preview(
          500, [this] { applyBlur(); }, std::move(previewTimer))
{
    // The page opens on the stored background and its blur.
    const ThemeSettings &theme = AppSettings::instance().theme;
    if (theme.customBackground && !theme.customBackground->isEmpty()) {
        m_source = *theme.customBackground;
        // A negative stored blur counts as none, and m_shown is then the picture itself.
        m_blur = std::max(0.0, theme.customBackgroundBlur.value_or(0.0));
        m_shown = m_blur > 0 ? blurredBackgroundName(*m_source, m_blur) : *m_source;
    }
}

// Closing the page removes the pictures the current background does not use.
CustomBackgroundController::~CustomBackgroundController()
{
    // Goes by the stored background, not by m_source, so a picture imported but never saved is
    // deleted here.
    cleanUnusedBackgrounds(m_folder, AppSettings::instance().theme.customBackground);
}

QString CustomBackgroundController::shownSource() const
{
    return m_shown ? QUrl::fromLocalFile(*m_shown).toString() : QString();
}

// Changes the number only; it neither limits the range nor starts a preview, both of which
// moveBlur does.
void CustomBackgroundController::setBlur(double blur)
{
    if (blur == m_blur)
        return;
    m_blur = blur;
    Q_EMIT changed();
}

void CustomBackgroundController::setBusy(bool more)
{
    const bool before = busy();
    // A counter, because a preview and a save can overlap: with both running it is 2, and
    // busyChanged is sent only when it leaves or returns to 0.
    m_busy += more ? 1 : -1;
    if (before != busy())
        Q_EMIT busyChanged();
}

bool CustomBackgroundController::importPicture(const QUrl &picked)
{
    // A plain path without a scheme is not a local-file URL, so its text is taken as the path.
    const QString from = picked.isLocalFile() ? picked.toLocalFile() : picked.toString();
    QFile input(from);
    if (from.isEmpty() || !input.open(QIODevice::ReadOnly)) {
        Q_EMIT toast(tr("Import Failed"), u"error"_qs);
        return false;
    }
    QDir().mkpath(m_folder);
    const QString target
        = QDir(m_folder).filePath(u"temp_"_qs + QString::number(m_clock->nowMs()) + u".jpg"_qs);
    QSaveFile output(target);
    bool ok = output.open(QIODevice::WriteOnly);
    // Copied in pieces: a picture can be large.
    while (ok && !input.atEnd()) {
        const QByteArray piece = input.read(1 << 16);
        // An empty read before the end of the file counts as a failure; without that test the loop
        // could spin forever. Leaving without a commit discards the partial output.
        ok = !piece.isEmpty() && output.write(piece) == piece.size();
    }
    if (!ok || !output.commit()) {
        Q_EMIT toast(tr("Import Failed"), u"error"_qs);
        return false;
    }
    // A new picture starts unblurred, so source and shown are the same file.
    m_blur = 0;
    m_source = target;
    m_shown = target;
    Q_EMIT changed();
    return true;
}

void CustomBackgroundController::applyBlur()
{
    runDetached(std::shared_ptr<void>(), applyBlurAsync());
}

QCoro::Task<void> CustomBackgroundController::applyBlurAsync()
{
    if (!m_source)
        co_return;
    if (m_blurRunning) {
        m_blurAgain = true;
        co_return;
    }
    QPointer<CustomBackgroundController> self(this);
    m_blurRunning = true;
    setBusy(true);
    // If the blur goes to 40 and then 60 while 20 is being rendered, the flag is set once and the
    // next round renders 60 alone. m_source is tested as well because a reset during the wait
    // empties it.
    do {
        m_blurAgain = false;
        // Source and blur are copied because both members can change during the wait below.
        const QString source = *m_source;
        const double blur = m_blur;
        std::optional<QString> made;
        if (blur <= 0) {
            made = source;
        } else {
            try {
                made = co_await blurredBackgroundVariant(source, blur);
            } catch (...) {
                const QString failure = errorText(std::current_exception());
                // The previous picture stays shown.
                qDebug("blur preview failed: %s", qPrintable(failure));
            }
        }
        if (!self)
            co_return;
        // A result for a picture that was replaced or reset in the meantime is dropped.
        if (made && m_source == source) {
            m_shown = made;
            Q_EMIT changed();
        }
    } while (m_blurAgain && m_source);
    m_blurRunning = false;
    setBusy(false);
}

void CustomBackgroundController::moveBlur(double blur)
{
    setBlur(std::clamp(blur, 0.0, 100.0));
    if (m_source)
        m_preview.call();
}

void CustomBackgroundController::reset()
{
    // A preview still waiting for its delay must not fire after the reset; one already rendering
    // is discarded by applyBlurAsync, because m_source no longer matches.
    m_preview.cancel();
    ThemeSettings &theme = AppSettings::instance().theme;
    theme.customBackground.reset();
    theme.customBackgroundBlur = 0.0;
    theme.primaryColor.reset();
    AppSettings::instance().saveThemeSettings();
    applyAppTheme();
    m_source.reset();
    m_shown.reset();
    m_blur = 0;
    Q_EMIT changed();
    Q_EMIT appearanceChanged();
    Q_EMIT toast(tr("Save Success"), u"success"_qs);
}

void CustomBackgroundController::save()
{
    runDetached(std::shared_ptr<void>(), saveAsync());
}

QCoro::Task<void> CustomBackgroundController::saveAsync()
{
    QPointer<CustomBackgroundController> self(this);
    setBusy(true);
    // A blur chosen moments ago may not have its copy yet: the stored blur must have one.
    if (m_blur > 0 && isFile(m_source) && m_shown != blurredBackgroundName(*m_source, m_blur)) {
        try {
            const QString source = *m_source;
            const QString made = co_await blurredBackgroundVariant(source, m_blur);
            if (!self)
                co_return;
            m_shown = made;
        } catch (...) {
            const QString failure = errorText(std::current_exception());
            qDebug("blurred copy failed: %s", qPrintable(failure));
        }
        if (!self)
            co_return;
    }
    // Read once so that both files share a stem: 1700 with blur 12.9 gives "origin_bg_1700.jpg"
    // and "origin_bg_1700_12.jpg". Each save takes a new stem, so files of earlier saves stop
    // matching and are cleaned up when the page closes.
    const QString ms = QString::number(m_clock->nowMs());
    const QDir folder(m_folder);
    // Noted before the renames, since afterwards the two paths can no longer be compared.
    const bool shownIsSource = m_shown == m_source;
    if (!shownIsSource && isFile(m_shown)) {
        const QString target
            = folder.filePath(u"origin_bg_"_qs + ms + u'_' + blurNumber(m_blur) + u".jpg"_qs);
        if (QFile::rename(*m_shown, target))
            m_shown = target;
    }
    if (isFile(m_source)) {
        const QString target = folder.filePath(u"origin_bg_"_qs + ms + u".jpg"_qs);
        if (QFile::rename(*m_source, target)) {
            m_source = target;
            if (shownIsSource)
                m_shown = target;
        }
    }
    ThemeSettings &theme = AppSettings::instance().theme;
    // Set before the palette is awaited: if the page closes during that wait, the destructor
    // cleans by this path and keeps the files just renamed.
    theme.customBackground = m_source;
    theme.customBackgroundBlur = m_blur;
    const QString palettePicture = isFile(m_shown) ? *m_shown : defaultBackgroundFile();
    // A picture without a palette (unreadable, or not worked out within 15 s) gives no colour.
    std::optional<quint32> seed;
    try {
        const ColorPalette palette = co_await coverPalette(palettePicture, m_paletteTimers());
        seed = palette.firstSwatchColour();
    } catch (...) {
        const QString failure = errorText(std::current_exception());
        qWarning("no palette of the background %s: %s", qPrintable(palettePicture), qPrintable(failure));
    }
    if (!self)
        co_return;
    // Without a seed the previous primary colour is cleared, not kept. Widening to 64 bits keeps
    // values above 2147483647 positive.
    theme.primaryColor = seed ? std::optional<qint64>(qint64(*seed)) : std::nullopt;
    AppSettings::instance().saveThemeSettings();
    applyAppTheme();
    Q_EMIT changed();
    Q_EMIT appearanceChanged();
    Q_EMIT toast(tr("Save Success"), u"success"_qs);
    setBusy(false);
}
