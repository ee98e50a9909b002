/*
 * Races a worker-thread palette job against a timer through one shared completion, so the waiting
 * caller gets the palette, the job's failure or the timeout, whichever settles it first.
 */
#include "playback/cover_palette.h"

#include "core/async/async_primitives.h"
#include "core/async/detached.h"
#include "core/async/off_thread.h"

#include <stdexcept>

namespace {
QCoro::Task<void> workOutPalette(
    QString file, std::shared_ptr<AsyncCompletion<ColorPalette>> completion)
{
    try {
        std::function<std::optional<ColorPalette>()> work
            = [file] { return ColorPalette::fromFile(file); };
        const std::optional<ColorPalette> palette
            = co_await offThread<std::optional<ColorPalette>>(std::move(work));
        if (!palette)
            throw std::runtime_error("the file " + file.toStdString() + " is no picture");
        completion->complete(*palette);
    } catch (...) {
        // Nobody awaits this detached run, so each failure, the one thrown above included, reaches
        // the caller only through the completion.
        completion->fail(std::current_exception());
    }
}
} // namespace

QCoro::Task<ColorPalette> coverPalette(QString file, std::unique_ptr<Timer> timer, int limitMs)
{
    auto completion = AsyncCompletion<ColorPalette>::create();
    // The callback shares ownership of the completion, as the detached job does, so neither
    // depends on the caller's frame.
    timer->startOnce(std::chrono::milliseconds(limitMs), [completion] {
        completion->fail(std::make_exception_ptr(std::runtime_error("the palette took too long")));
    });
    // Whichever comes first settles the completion; the other is ignored.
    runDetached(nullptr, workOutPalette(file, completion));
    ColorPalette palette = co_await takeWhenDone(completion);
    timer->stop();
    co_return palette;
}
