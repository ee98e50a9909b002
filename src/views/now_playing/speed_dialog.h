#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// Sets the playback speed: the general speed, or the remembered speed of long audio when that
// is on and the current track is long; the local player takes it at once, a renderer never.
// Completes when the player has taken it.
QCoro::Task<void> applySpeed(double speed);

// The speed dialog's state: the speed shown, taken from the current player when it opens.
class SpeedDialogController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double speed READ speed NOTIFY speedChanged)
    Q_PROPERTY(QString currentText READ currentText NOTIFY speedChanged)
    Q_PROPERTY(QVariantList choices READ choices CONSTANT)

public:
    explicit SpeedDialogController(QObject *parent = nullptr);

    double speed() const { return m_speed; }
    QString currentText() const;
    // The quick choices, each {value, label}.
    QVariantList choices() const;

    // The handle moves: the label follows, nothing is applied.
    Q_INVOKABLE void drag(double speed);
    // The drag ends: at least 0.1, then applied.
    Q_INVOKABLE void endDrag();
    // A quick choice: shown and applied.
    Q_INVOKABLE void choose(double speed);
    Q_INVOKABLE bool isChosen(double value) const;

    // "1.0x": one decimal at least.
    static QString speedLabel(double speed);

Q_SIGNALS:
    void speedChanged();
    // After a change has reached the player (tests wait for it).
    void applied();

private:
    void setSpeed(double speed);
    static QCoro::Task<void> applyAndTell(QPointer<SpeedDialogController> self, double speed);

    double m_speed = 1.0;
};
