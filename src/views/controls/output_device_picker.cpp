/*
 * Keeps a snapshot of the output devices and replaces it on construction, around a search and
 * after a switch. The manager is looked up afresh for each operation, so one that appears later is
 * picked up. Searches and switches run as detached coroutines holding QPointers, because the
 * picker can be destroyed while they wait.
 */
#include "views/controls/output_device_picker.h"

#include "core/async/detached.h"
#include "playback/player_manager.h"
#include "views/dialog_host.h"

#include <QPointer>

OutputDevicePicker::OutputDevicePicker(QObject *parent)
    : OutputDevicePicker([] { return playerManager(); }, parent)
{
}

OutputDevicePicker::OutputDevicePicker(std::function<PlayerManager *()> manager, QObject *parent)
    : QObject(parent)
    , m_manager(std::move(manager))
{
    reload();
}

OutputDevicePicker::~OutputDevicePicker() = default;

void OutputDevicePicker::reload()
{
    PlayerManager *manager = m_manager ? m_manager() : nullptr;
    // Until the manager is ready, the list holds just what localOutputDevices() gives.
    m_devices = manager && manager->isReady() ? manager->knownDevices() : localOutputDevices();
    Q_EMIT devicesChanged();
}

QVariantList OutputDevicePicker::devices() const
{
    QVariantList list;
    for (const OutputDevice &device : m_devices) {
        list.append(QVariantMap{{QStringLiteral("id"), device.id},
            {QStringLiteral("name"), device.name},
            {QStringLiteral("dlna"), device.playerType == PlayerType::dlna},
            {QStringLiteral("connected"), device.connectingState == ConnectingState::connected}});
    }
    return list;
}

void OutputDevicePicker::refresh()
{
    PlayerManager *manager = m_manager ? m_manager() : nullptr;
    if (m_busy || !manager || !manager->isReady())
        return;
    m_busy = true;
    Q_EMIT busyChanged();
    // Shows the devices already known while the search runs.
    reload();
    // The lambda captures nothing: the coroutine outlives the lambda object, so what it needs is
    // passed as parameters, which live in its frame.
    runDetached(std::shared_ptr<void>(),
        [](QPointer<OutputDevicePicker> self,
            QPointer<PlayerManager> manager) -> QCoro::Task<void> {
            // An exception must not skip the reset of m_busy below, or later refreshes would all
            // be turned away.
            try {
                co_await manager->outputDevices();
            } catch (...) {
                // the back ends log their own search failures
            }
            if (!self)
                co_return;
            self->m_busy = false;
            Q_EMIT self->busyChanged();
            self->reload();
        }(this, manager));
}

void OutputDevicePicker::open()
{
    refresh();
    if (DialogHost *host = DialogHost::currentSlot())
        host->show(DialogContent{QStringLiteral("OutputDevicePickerSheet"),
            {{QStringLiteral("picker"), QVariant::fromValue(static_cast<QObject *>(this))}}});
}

void OutputDevicePicker::choose(const QString &id)
{
    PlayerManager *manager = m_manager ? m_manager() : nullptr;
    if (!manager)
        return;
    for (const OutputDevice &device : m_devices) {
        if (device.id != id)
            continue;
        QPointer<OutputDevicePicker> self(this);
        // The device goes in by value, since a reload during the switch replaces m_devices. The
        // reload afterwards brings the connected flags up to date.
        runDetached(std::shared_ptr<void>(),
            [](QPointer<OutputDevicePicker> picker, QPointer<PlayerManager> player,
                OutputDevice chosen) -> QCoro::Task<void> {
                if (!player)
                    co_return;
                co_await player->switchPlayer(chosen);
                if (picker)
                    picker->reload();
            }(self, manager, device));
        // The first match ends the search; an unknown id does nothing.
        return;
    }
}
