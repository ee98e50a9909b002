/*
 * Decides whether a line needs to slide and publishes the distance and duration for the view to
 * animate. A change of text, font or frame width goes through reset and then scheduleScroll, so an
 * old slide is cancelled before the new line is measured.
 */
#include "marquee_view.h"

#include <QFontMetricsF>

#include <cmath>

MarqueeView::MarqueeView(QObject *parent)
    : MarqueeView(std::make_unique<QtTimer>(), parent)
{
}

MarqueeView::MarqueeView(std::unique_ptr<Timer> timer, QObject *parent)
    : QObject(parent)
    , m_timer(std::move(timer))
{
}

MarqueeView::~MarqueeView() = default;

double MarqueeView::textWidth() const
{
    return QFontMetricsF(m_font).horizontalAdvance(m_text);
}

void MarqueeView::setText(const QString &text)
{
    const bool changed = text != m_text;
    m_text = text;
    // Runs for an unchanged text too, so sending the same line again restarts its slide.
    reset();
    if (changed)
        Q_EMIT textChanged();
    scheduleScroll();
}

void MarqueeView::setFont(const QFont &font)
{
    if (font == m_font)
        return;
    m_font = font;
    Q_EMIT fontChanged();
    reset();
    scheduleScroll();
}

void MarqueeView::setFrameWidth(double width)
{
    if (width == m_frameWidth)
        return;
    m_frameWidth = width;
    Q_EMIT frameWidthChanged();
    reset();
    scheduleScroll();
}

void MarqueeView::reset()
{
    // A start still waiting belongs to an earlier line or size: it would slide the wrong
    // distance, so it is dropped.
    m_timer->stop();
    // Already at rest, so no slideChanged is sent.
    if (!m_sliding && m_distance == 0)
        return;
    m_sliding = false;
    m_distance = 0;
    m_durationMs = 0;
    Q_EMIT slideChanged();
}

void MarqueeView::scheduleScroll()
{
    const double width = textWidth();
    if (width + margin > m_frameWidth)
        m_timer->startOnce(std::chrono::milliseconds(startDelayMs),
            [this, width] { startScrollAnimation(width); });
}

void MarqueeView::startScrollAnimation(double width)
{
    // A text 396 wide in a frame of 274 slides 396 - 274 + 4 = 126 points, which at 70 per second
    // takes 1800 ms.
    m_distance = width - m_frameWidth + margin;
    m_durationMs = int(std::lround(m_distance / speed * 1000.0));
    m_sliding = true;
    Q_EMIT slideChanged();
}
