#pragma once

#include <QPoint>
#include <QQuickView>
#include <QTimer>

#include <optional>

class StatusBarControlView;

// The status item on the Linux desktop: a small frameless, transparent tool window that stays
// on top of the others and never takes the focus, showing the control view. The user drags it
// where it suits; the place is remembered for the next strip and the next run.
class LyricStripWindow : public QQuickView
{
    Q_OBJECT
public:
    static constexpr const char *positionKey = "status_bar_strip";

    LyricStripWindow(StatusBarControlView &view, double width);
    ~LyricStripWindow() override;

    StatusBarControlView &controlView() const { return m_view; }
    // The same window at a new length (the place stays).
    void setStripWidth(double width);
    // A press on the lyric line hands the strip to the window manager to drag.
    Q_INVOKABLE void beginMove();
    void rememberPosition();

    static std::optional<QPoint> storedPosition();

private:
    QPoint defaultPosition() const;
    StatusBarControlView &m_view;
    // The window manager moves the strip after beginMove; the place is kept once it rests.
    QTimer m_moveSettled;
    bool m_moving = false;
};
