#pragma once

#include "core/util/qt_timer.h"

#include <QFont>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

// The scrolling lyric line of the status item. A line that fits stays still; a wider one waits
// one second, then slides left once at 70 points per second until its end is in view, and rests
// there until the next line. The slide itself is a QML animation of the view (no per-frame code
// here): this object decides when it starts, how far it goes and for how long.
class MarqueeView : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the status-bar control view")
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged)
    Q_PROPERTY(double frameWidth READ frameWidth NOTIFY frameWidthChanged)
    Q_PROPERTY(bool sliding READ sliding NOTIFY slideChanged)
    Q_PROPERTY(double slideDistance READ slideDistance NOTIFY slideChanged)
    Q_PROPERTY(int slideDuration READ slideDuration NOTIFY slideChanged)

public:
    static constexpr double speed = 70.0; // points per second
    static constexpr int startDelayMs = 1000;
    static constexpr double margin = 4.0;

    explicit MarqueeView(QObject *parent = nullptr);
    // Tests: the timer of the one-second wait.
    MarqueeView(std::unique_ptr<Timer> timer, QObject *parent = nullptr);
    ~MarqueeView() override;

    QString text() const { return m_text; }
    // The new line shows at once from its start; a wait for an earlier line is dropped.
    void setText(const QString &text);
    QFont font() const { return m_font; }
    void setFont(const QFont &font);
    double frameWidth() const { return m_frameWidth; }
    void setFrameWidth(double width);

    bool sliding() const { return m_sliding; }
    bool waiting() const { return m_timer->isActive(); }
    double slideDistance() const { return m_distance; }
    int slideDuration() const { return m_durationMs; }
    // The width of the text drawn with the view's font.
    double textWidth() const;

Q_SIGNALS:
    void textChanged();
    void fontChanged();
    void frameWidthChanged();
    void slideChanged();

private:
    void scheduleScroll();
    void startScrollAnimation(double width);
    void reset();

    std::unique_ptr<Timer> m_timer;
    QString m_text = QStringLiteral("Tonvale");
    QFont m_font;
    double m_frameWidth = 0;
    bool m_sliding = false;
    double m_distance = 0;
    int m_durationMs = 0;
};
