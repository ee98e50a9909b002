/*
 * Drives a marquee as a small state machine over one timer, which serves both the start delay and
 * the pauses between passes, and one linear animation, whose value becomes the offset. The normal
 * path is begin(), measure(), the delay, start(), then endPass(), which decides whether another
 * pass follows. Setters before begin() only store values. Widths may arrive before or after
 * begin(): measure() does nothing while one is unknown, and setSizes() calls it again once both
 * are there.
 */
#include "views/marquee/marquee_controller.h"

#include <cmath>

namespace {
// The key of a marquee whose creator gives none: new at every update, as a time stamp would be.
QVariant freshKey()
{
    // The counter rises on each call, so no two keys made here are equal and update() sees a
    // change each time.
    static quint64 next = 0;
    return QVariant(QStringLiteral("#auto-%1").arg(++next));
}
} // namespace

double marqueeOverflow(
    std::optional<double> textWidth, std::optional<double> boxWidth, MarqueeMode mode)
{
    if (!textWidth || !boxWidth)
        return 0;
    if (*textWidth <= *boxWidth)
        return 0;
    // With a text of 300 and a box of 200, infinity travels 316 so that the text and its gap pass
    // completely, while toEnd and reverse travel the hidden 100.
    return mode == MarqueeMode::infinity ? *textWidth + MarqueeController::gap
                                         : *textWidth - *boxWidth;
}

int marqueeScrollDuration(
    int baseMs, std::optional<double> textWidth, std::optional<double> boxWidth, MarqueeMode mode)
{
    if (!textWidth || !boxWidth)
        return baseMs;
    const double distance = marqueeOverflow(textWidth, boxWidth, mode);
    if (distance <= 0)
        return 1000;
    // With a base of 10000, a text of 400 and a box of 200: infinity travels 416 and takes 13866
    // ms, toEnd travels 200 and takes 6666 ms. The speed is the same in both.
    return int(std::trunc(double(baseMs) * distance / 300.0));
}

MarqueeController::MarqueeController(QObject *parent)
    : MarqueeController(std::make_unique<QtTimer>(), parent)
{
}

MarqueeController::MarqueeController(std::unique_ptr<Timer> timer, QObject *parent)
    : QObject(parent)
    , m_timer(std::move(timer))
{
    m_animation.setEasingCurve(QEasingCurve::Linear);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        double v = value.toDouble();
        // The end value was fixed when the pass began. If the widths shrink the distance during
        // the pass, this cap keeps the offset from running past the new one.
        if (m_mode == Mode::Infinity)
            v = std::min(v, distance());
        setOffset(v);
    });
    connect(&m_animation, &QAbstractAnimation::finished, this, [this] { endPass(); });
}

// The waits go with the timer, the running pass with the animation: nothing acts afterwards.
MarqueeController::~MarqueeController()
{
    m_timer->stop();
    m_animation.disconnect(this);
    m_animation.stop();
}

MarqueeMode MarqueeController::logicMode() const
{
    switch (m_mode) {
    case Mode::ToEnd:
        return MarqueeMode::toEnd;
    case Mode::Reverse:
        return MarqueeMode::reverse;
    case Mode::Infinity:
        break;
    }
    return MarqueeMode::infinity;
}

double MarqueeController::distance() const
{
    return marqueeOverflow(m_textWidth, m_boxWidth, logicMode());
}

int MarqueeController::passDuration() const
{
    return marqueeScrollDuration(m_baseDuration, m_textWidth, m_boxWidth, logicMode());
}

// Stores and notifies only. A pass under way keeps the end value and duration that start() gave
// it, but endPass() reads the new mode when that pass finishes.
void MarqueeController::setMode(Mode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    Q_EMIT settingsChanged();
}

// Read by measure() when it arms the timer, so a wait already running keeps its old length.
void MarqueeController::setStartDelay(int ms)
{
    if (ms == m_startDelay)
        return;
    m_startDelay = ms;
    Q_EMIT settingsChanged();
}

void MarqueeController::setBaseDuration(int ms)
{
    if (ms == m_baseDuration)
        return;
    m_baseDuration = ms;
    Q_EMIT settingsChanged();
}

void MarqueeController::setRepeatCount(int count)
{
    if (count == m_repeatCount)
        return;
    const int previous = m_repeatCount;
    m_repeatCount = count;
    Q_EMIT settingsChanged();
    // The key is passed as its own previous value. With a given key, a scroll under way therefore
    // goes on and just its pass count is reset; without one, update() makes a fresh key and the
    // marquee starts over.
    if (m_begun)
        update(m_givenKey, previous);
}

void MarqueeController::setContentKey(const QVariant &key)
{
    const QVariant previous = m_givenKey;
    m_givenKey = key;
    if (previous != key)
        Q_EMIT settingsChanged();
    // Runs even for an equal key. An equal given key leaves a scrolling text alone, while a null
    // one counts as new content and restarts it.
    if (m_begun)
        update(previous, m_repeatCount);
}

void MarqueeController::begin()
{
    if (m_begun)
        return;
    m_begun = true;
    m_currentKey = m_givenKey.isValid() && !m_givenKey.isNull() ? m_givenKey : freshKey();
    if (m_repeatCount != 0)
        measure();
}

void MarqueeController::setSizes(double textWidth, double boxWidth)
{
    // A negative width becomes "unknown", which is not the same as 0: an unknown width blocks
    // measuring, a width of 0 is a real measurement.
    const std::optional<double> text
        = textWidth >= 0 ? std::optional<double>(textWidth) : std::nullopt;
    const std::optional<double> box
        = boxWidth >= 0 ? std::optional<double>(boxWidth) : std::nullopt;
    if (text == m_textWidth && box == m_boxWidth)
        return;
    m_textWidth = text;
    m_boxWidth = box;
    if (!m_begun || m_repeatCount == 0)
        return;
    // Sizes that arrive after the first measure (a layout that settles late, a font that
    // loads): a text that fits now stops where it stands; one that no longer fits and is not
    // under way is measured again.
    if (distance() <= 0) {
        // A start delay still pending needs no handling here, because start() checks the distance
        // again when it fires.
        if (m_overflowing || m_animation.state() == QAbstractAnimation::Running) {
            stopAnimation();
            m_timer->stop();
            setOffset(0);
            setOverflowing(false);
        }
    } else if (!m_overflowing && m_passCount == 0
        && m_animation.state() != QAbstractAnimation::Running) {
        measure();
    }
}

void MarqueeController::measure()
{
    if (!m_textWidth || !m_boxWidth)
        return;
    m_timer->startOnce(std::chrono::milliseconds(m_startDelay), [this] { start(); });
}

void MarqueeController::update(const QVariant &previousKey, int previousRepeat)
{
    const bool keyGiven = m_givenKey.isValid() && !m_givenKey.isNull();
    m_currentKey = keyGiven ? m_givenKey : freshKey();
    if (previousKey != m_givenKey || previousRepeat != m_repeatCount)
        m_passCount = 0;
    // Compares the key given before with the key in force now. A fresh key differs from anything
    // given earlier, so content without a key is always treated as changed.
    const bool keyChanged = previousKey != m_currentKey;
    if (!m_overflowing || keyChanged) {
        stopAnimation();
        m_timer->stop();
        setOffset(0);
        setOverflowing(false);
    }
    if (m_repeatCount != 0 && keyChanged)
        measure();
}

void MarqueeController::start()
{
    // The distance is worked out here and not when the delay began, since the widths may have
    // changed during the wait.
    const double d = distance();
    if (d <= 0) {
        setOverflowing(false);
        return;
    }
    setOverflowing(true);
    m_forward = true;
    m_animation.stop();
    m_animation.setDirection(QAbstractAnimation::Forward);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(d);
    m_animation.setDuration(passDuration());
    m_animation.start();
    // Pausing right after starting leaves the animation in the Paused state at offset 0, which is
    // the state setShown() looks for when it resumes. Without it a hidden line would scroll
    // unseen.
    if (!m_shown)
        m_animation.pause();
}

void MarqueeController::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    // Only the animation is held. The timer keeps counting while hidden, and the pass it brings up
    // is then paused at once by whoever starts it.
    if (!shown && m_animation.state() == QAbstractAnimation::Running)
        m_animation.pause();
    else if (shown && m_animation.state() == QAbstractAnimation::Paused)
        m_animation.resume();
    Q_EMIT shownChanged();
}

void MarqueeController::stopAnimation()
{
    // Blocks the animation's signals while it stops, so that a forced stop cannot reach endPass()
    // and be counted as a completed pass.
    const QSignalBlocker blocker(&m_animation);
    m_animation.stop();
}

// Runs when the animation finishes by itself. A repeat count below 1 sets no limit on the passes
// here.
void MarqueeController::endPass()
{
    switch (m_mode) {
    case Mode::Infinity:
        ++m_passCount;
        if (m_repeatCount < 1 || m_passCount < m_repeatCount) {
            m_timer->startOnce(std::chrono::milliseconds(pauseMs), [this] {
                // Goes back to 0 and through start(), so each round uses the current widths and
                // duration, and ends quietly if the text fits by now.
                stopAnimation();
                setOffset(0);
                start();
            });
        } else {
            stopAnimation();
            setOffset(0);
        }
        break;
    case Mode::Reverse: {
        // A pass in this mode is the way there and back, so it counts only on return to the start.
        // With a repeat count of 1, the forward end leaves the count at 0 and turns round; the
        // backward end makes it 1 and stops.
        const bool atStart = !m_forward;
        if (atStart)
            ++m_passCount;
        if (m_repeatCount < 1 || m_passCount < m_repeatCount) {
            m_timer->startOnce(std::chrono::milliseconds(pauseMs), [this] {
                // Only the direction flips; start and end values and the duration stay as start()
                // set them, so the way back mirrors the way there.
                m_forward = !m_forward;
                m_animation.setDirection(
                    m_forward ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
                m_animation.start();
                if (!m_shown)
                    m_animation.pause();
            });
        } else {
            stopAnimation();
            setOffset(0);
        }
        break;
    }
    // The text rests at its end: the offset is kept, nothing is counted and no further pass is
    // armed.
    case Mode::ToEnd:
        break;
    }
}

void MarqueeController::setOffset(double offset)
{
    if (offset == m_offset)
        return;
    m_offset = offset;
    Q_EMIT offsetChanged();
}

void MarqueeController::setOverflowing(bool overflowing)
{
    if (overflowing == m_overflowing)
        return;
    m_overflowing = overflowing;
    Q_EMIT overflowingChanged();
}
