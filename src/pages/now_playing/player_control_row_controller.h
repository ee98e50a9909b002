#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>

class PlayerManager;

// Where the parts of the compact player panel go at a size: the orientation and the large
// form, the cover of a large landscape left half, which rows the controls column shows, and
// whether the control row is wide enough for its outer buttons.
class CompactPlayerLayout : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Landscape when the height is below the width.
    Q_INVOKABLE static bool landscape(double width, double height) { return height < width; }
    // Landscape: taller than 540; portrait: wider than 600.
    Q_INVOKABLE static bool large(double width, double height);
    // The cover of a large landscape left half of height `half`: max(half − 290, 280), or 0
    // when the column under it would be 116 or less (the column alone then).
    Q_INVOKABLE static double leftCoverHeight(double half);
    // The controls column of height `h` (below 0: no limit): the song row from 205, the lyric
    // line from 290, the seek bar from 250; the control row always.
    Q_INVOKABLE static bool showsSongRow(double h) { return h < 0 || h >= 205; }
    Q_INVOKABLE static bool showsLyricLine(double h) { return h < 0 || h >= 290; }
    Q_INVOKABLE static bool showsSeekBar(double h) { return h < 0 || h >= 250; }
    // Play mode and queue buttons only in a row wider than 252.
    Q_INVOKABLE static bool wideControlRow(double width) { return width > 252; }
};

// The transport row of the now-playing page: the play mode, the back and forward buttons
// (their long-audio form rewinds and skips on a tap and changes songs on a long press), the
// volume steps of the swipe button. It reads the queue on each of its changes.
class PlayerControlRowController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int playMode READ playMode NOTIFY changed)
    Q_PROPERTY(bool isLongAudio READ isLongAudio NOTIFY changed)
    Q_PROPERTY(bool hasPrevious READ hasPrevious NOTIFY changed)
    Q_PROPERTY(bool hasNext READ hasNext NOTIFY changed)
    Q_PROPERTY(int rewindSeconds READ rewindSeconds NOTIFY changed)

public:
    struct Environment
    {
        QPointer<PlayerManager> player;
        std::function<qint64()> rewindSeconds;
        std::function<qint64()> longAudioMinMinutes;
        // One volume step up or down.
        std::function<void(bool increase)> changeVolume;
    };
    static Environment appEnvironment();

    explicit PlayerControlRowController(QObject *parent = nullptr);
    explicit PlayerControlRowController(Environment environment, QObject *parent = nullptr);

    int playMode() const { return m_playMode; }
    bool isLongAudio() const { return m_longAudio; }
    bool hasPrevious() const { return m_hasPrevious; }
    bool hasNext() const { return m_hasNext; }
    int rewindSeconds() const;

    Q_INVOKABLE void backTapped();
    Q_INVOKABLE void backHeld();
    Q_INVOKABLE void forwardTapped();
    Q_INVOKABLE void forwardHeld();
    Q_INVOKABLE void switchPlayMode();
    Q_INVOKABLE void changeVolume(bool increase);
    // Reads the queue and the settings again.
    Q_INVOKABLE void refresh();

Q_SIGNALS:
    void changed();

private:
    void previous();
    void next();
    void skipBackward();
    void skipForward();

    Environment m_env;
    int m_playMode = 0;
    bool m_longAudio = false;
    bool m_hasPrevious = false;
    bool m_hasNext = false;
};
