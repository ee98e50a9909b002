#pragma once

#include "playback/player_types.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

class PlayerManager;

// The side of the output-device button and its picker that talks to the player: the devices
// every back end knows (this computer first, then the renderers), a refresh that searches the
// network once at a time, and the choice, handed to the player manager's switch.
class OutputDevicePicker : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged)
    // Maps of id, name, dlna (bool) and connected (bool).
    Q_PROPERTY(QVariantList devices READ devices NOTIFY devicesChanged)

public:
    explicit OutputDevicePicker(QObject *parent = nullptr);
    // Tests: another player manager than the process's.
    explicit OutputDevicePicker(
        std::function<PlayerManager *()> manager, QObject *parent = nullptr);
    ~OutputDevicePicker() override;

    bool isBusy() const { return m_busy; }
    QVariantList devices() const;
    const QList<OutputDevice> &deviceList() const { return m_devices; }

    // Searches again unless a search runs; the list follows when it ends.
    Q_INVOKABLE void refresh();
    // Starts a refresh and shows the picker sheet.
    Q_INVOKABLE void open();
    // Switches the output to the listed device of that id.
    Q_INVOKABLE void choose(const QString &id);

Q_SIGNALS:
    void busyChanged();
    void devicesChanged();

private:
    void reload();

    std::function<PlayerManager *()> m_manager;
    bool m_busy = false;
    QList<OutputDevice> m_devices;
};
