/*
 * Builds the one-entry device list for this computer and the one-line text form of a playback
 * report, from constants and the report's own fields.
 */
#include "playback/player_types.h"

#include <QCoreApplication>

QList<OutputDevice> localOutputDevices()
{
    return {OutputDevice{PlayerType::local, ConnectingState::disconnected, QStringLiteral("local"),
        QCoreApplication::translate("OutputDevice", "Current Device")}};
}

QString PlaybackReport::toString() const
{
    // Both times print as bare millisecond counts: 3.5 seconds reads 3500.
    return QStringLiteral("PlaybackReport{serverId: ") + serverId + QStringLiteral(", itemId: ")
        + itemId + QStringLiteral(", position: ") + QString::number(position.count())
        + QStringLiteral(", duration: ") + QString::number(duration.count())
        + QStringLiteral(", finished: ")
        + (finished ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char('}');
}
