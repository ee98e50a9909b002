/*
 * Carries each slider volume to a setter and keeps it as a preview for the time label. During a
 * drag every step replaces the preview; the release starts a clear that empties it 500 ms later.
 * Both paths update the preview before they call the setter.
 */
#include "shell/music_bar/music_bar_volume.h"

#include "shell/music_bar/music_bar_model.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kPreviewHoldMs = 500;

} // namespace

MusicBarVolume::MusicBarVolume(QObject *parent)
    : MusicBarVolume(
        [](double volume) {
            // Looked up at each change: without a registered model the volume is dropped.
            if (MusicBarModel *model = MusicBarModel::currentSlot())
                model->setVolume(volume);
        },
        std::make_unique<QtTimer>(), parent)
{
}

MusicBarVolume::MusicBarVolume(
    std::function<void(double)> setVolume, std::unique_ptr<Timer> timer, QObject *parent)
    : QObject(parent)
    , m_setVolume(std::move(setVolume))
    , m_clear(
          kPreviewHoldMs, [this] { setPreview(std::nullopt); }, std::move(timer))
{
}

MusicBarVolume::~MusicBarVolume()
{
    // The pending clear captures `this`, so it must not fire once destruction has begun.
    m_clear.cancel();
}

QString MusicBarVolume::previewText() const
{
    return m_preview ? QString::number(percentOf(*m_preview)) : QString();
}

int MusicBarVolume::percentOf(double volume)
{
    // NaN would pass through the clamp, and casting it to int is undefined.
    if (!std::isfinite(volume))
        return 0;
    // The slider's steps are hundredths: 0.29 × 100 is 28.999… in doubles and must read 29.
    return int(std::floor(std::clamp(volume * 100.0, 0.0, 100.0) + 1e-9));
}

void MusicBarVolume::changed(double volume)
{
    setPreview(volume);
    if (m_setVolume)
        m_setVolume(volume);
}

void MusicBarVolume::changeEnded(double volume)
{
    setPreview(volume);
    m_clear.call();
    if (m_setVolume)
        m_setVolume(volume);
}

void MusicBarVolume::setPreview(std::optional<double> volume)
{
    m_preview = volume;
    Q_EMIT previewChanged();
}
