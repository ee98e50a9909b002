#pragma once

#include "core/util/instance_count.h"
#include "core/util/qt_timer.h"

#include <QObject>
#include <QVariant>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

enum class MarqueeMode { infinity, toEnd, reverse };

// The distance one pass travels: the text width plus the 16-point gap when the text runs round
// (infinity), else the part of the text that does not fit; 0 when it fits or either width is
// unknown.
double marqueeOverflow(
    std::optional<double> textWidth, std::optional<double> boxWidth, MarqueeMode mode);
// The time of one pass in ms: the base time per 300 points of distance (cut to whole ms); the
// base time when a width is unknown; 1 s when nothing is to travel.
int marqueeScrollDuration(
    int baseMs, std::optional<double> textWidth, std::optional<double> boxWidth, MarqueeMode mode);

// The behaviour of a marquee line: waits `startDelay` after measuring, then scrolls the text
// sideways at a speed that does not depend on its length, as often as `repeatCount` says. The
// view binds its scroll position to `offset` and hands in the measured widths.
class MarqueeController : public QObject, private InstanceCount<MarqueeController>
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Mode mode READ mode WRITE setMode NOTIFY settingsChanged)
    Q_PROPERTY(int startDelay READ startDelay WRITE setStartDelay NOTIFY settingsChanged)
    Q_PROPERTY(int baseDuration READ baseDuration WRITE setBaseDuration NOTIFY settingsChanged)
    Q_PROPERTY(int repeatCount READ repeatCount WRITE setRepeatCount NOTIFY settingsChanged)
    Q_PROPERTY(QVariant contentKey READ contentKey WRITE setContentKey NOTIFY settingsChanged)
    Q_PROPERTY(double offset READ offset NOTIFY offsetChanged)
    Q_PROPERTY(bool overflowing READ overflowing NOTIFY overflowingChanged)
    Q_PROPERTY(double distance READ distance NOTIFY overflowingChanged)
    // Whether the line can be seen (its item visible, the window shown): out of sight a pass
    // under way holds where it is, and a pass that comes due waits, until it is seen again.
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)

public:
    enum class Mode { Infinity, ToEnd, Reverse };
    Q_ENUM(Mode)
    static constexpr double gap = 16.0;
    static constexpr int pauseMs = 1000;
    using InstanceCount<MarqueeController>::liveCount;

    explicit MarqueeController(QObject *parent = nullptr);
    // Tests: the timer of the waits (start delay, pauses, the measuring turn).
    MarqueeController(std::unique_ptr<Timer> timer, QObject *parent = nullptr);
    ~MarqueeController() override;

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    int startDelay() const { return m_startDelay; }
    void setStartDelay(int ms);
    int baseDuration() const { return m_baseDuration; }
    void setBaseDuration(int ms);
    int repeatCount() const { return m_repeatCount; }
    void setRepeatCount(int count);
    QVariant contentKey() const { return m_givenKey; }
    void setContentKey(const QVariant &key);

    bool shown() const { return m_shown; }
    void setShown(bool shown);

    double offset() const { return m_offset; }
    bool overflowing() const { return m_overflowing; }
    double distance() const;
    int passDuration() const;
    int passCount() const { return m_passCount; }
    bool waiting() const { return m_timer->isActive(); }
    bool scrolling() const { return m_animation.state() == QAbstractAnimation::Running; }
    QVariantAnimation &animation() { return m_animation; } // tests drive it

    // The laid-out widths of the text and of its box (negative: not measured).
    Q_INVOKABLE void setSizes(double textWidth, double boxWidth);
    // The view asks for a new measurement once its layout is done (the first frame, a rebuild).
    Q_INVOKABLE void measure();
    // Called once by the view when all its fields are set.
    Q_INVOKABLE void begin();

Q_SIGNALS:
    void settingsChanged();
    void offsetChanged();
    void overflowingChanged();
    void shownChanged();

private:
    MarqueeMode logicMode() const;
    void update(const QVariant &previousKey, int previousRepeat);
    void start();
    void endPass();
    void setOffset(double offset);
    void setOverflowing(bool overflowing);
    void stopAnimation();

    std::unique_ptr<Timer> m_timer;
    QVariantAnimation m_animation;
    Mode m_mode = Mode::Infinity;
    int m_startDelay = 2000;
    int m_baseDuration = 10000;
    int m_repeatCount = -1;
    QVariant m_givenKey;
    QVariant m_currentKey;
    std::optional<double> m_textWidth;
    std::optional<double> m_boxWidth;
    double m_offset = 0;
    bool m_overflowing = false;
    bool m_begun = false;
    int m_passCount = 0;
    bool m_forward = true;
    bool m_shown = true;
};
