#pragma once

#include "core/image/color_palette.h"
#include "core/util/qt_timer.h"

#include <QCoroTask>
#include <QString>

#include <memory>

// How long the palette of a picture (a cover, a custom background) may take.
inline constexpr int kCoverPaletteLimitMs = 15000;

// The colour palette of a picture file (a cover, a custom background), worked out on a worker
// thread. Fails with std::runtime_error when the file is no picture, or when `limitMs` run out
// first (`timer` measures it; the work itself then ends unseen).
QCoro::Task<ColorPalette> coverPalette(
    QString file, std::unique_ptr<Timer> timer, int limitMs = kCoverPaletteLimitMs);
