#pragma once

#include <QString>
#include <QStringList>

class AppSettings;

// What the sender chose to send.
struct TransferExportChoice
{
    bool customApi = false;
    bool network = false;
    QStringList serverIds;
};

// The export of a device transfer, a compact JSON text: "customApi", "network" and "servers"
// (the chosen configured servers in their stored order, secrets included), each only when
// chosen. It travels only inside the sealed payload.
QString buildTransferExport(const AppSettings &settings, const TransferExportChoice &choice);
