#pragma once

#include "core/util/instance_count.h"

#include <QMetaObject>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The side of the transport buttons that talks to the player: whether it plays (the current
// back end's state, then each change the player reports) and the three actions.
class TransportController : public QObject, private InstanceCount<TransportController>
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)

public:
    using InstanceCount<TransportController>::liveCount;

    explicit TransportController(QObject *parent = nullptr);
    ~TransportController() override;

    bool playing() const { return m_playing; }

    Q_INVOKABLE void previous();
    // Pauses a player that plays (or is about to), else plays; nothing without a player.
    Q_INVOKABLE void toggle();
    Q_INVOKABLE void next();

Q_SIGNALS:
    void playingChanged();

private:
    void setPlaying(bool playing);

    bool m_playing = false;
    QMetaObject::Connection m_subscription;
};
