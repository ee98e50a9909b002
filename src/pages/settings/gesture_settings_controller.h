/*
 * Gives QML three read-write switches whose state lives in AppSettings, so each getter shows what
 * is stored now.
 */
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class AppSettings;

// The gesture page: the three double-tap switches of the control bar, each saved at once with
// "gesture_settings".
class GestureSettingsController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        bool doubleTapBarCover READ doubleTapBarCover WRITE setDoubleTapBarCover NOTIFY changed)
    Q_PROPERTY(
        bool doubleTapBarLyric READ doubleTapBarLyric WRITE setDoubleTapBarLyric NOTIFY changed)
    Q_PROPERTY(bool doubleTapNowPlayingList READ doubleTapNowPlayingList WRITE
            setDoubleTapNowPlayingList NOTIFY changed)

public:
    explicit GestureSettingsController(QObject *parent = nullptr);

    bool doubleTapBarCover() const;
    void setDoubleTapBarCover(bool on);
    bool doubleTapBarLyric() const;
    void setDoubleTapBarLyric(bool on);
    bool doubleTapNowPlayingList() const;
    void setDoubleTapNowPlayingList(bool on);

Q_SIGNALS:
    // One signal serves all three properties: a listener cannot tell which switch moved and has to
    // read them again.
    void changed();

private:
    // Bound at construction and not owned; it has to outlive the controller.
    AppSettings &m_settings;
};
