#pragma once

#include <QString>

// What the music servers are told about this machine: the model identifier split into its
// letters (`device`) and the rest (`osVersion`), and the computer's name with Chinese
// characters written in pinyin (`deviceName`).
struct DeviceIdentity
{
    QString device;
    QString osVersion;
    QString deviceName;
    bool operator==(const DeviceIdentity &) const = default;
};

// Built from a model identifier and a computer name.
DeviceIdentity makeDeviceIdentity(const QString &modelIdentifier, const QString &computerName);
// This machine's identity. The model identifier here is the OS product and version
// ("debian12"), the computer name the host name.
DeviceIdentity deviceIdentity();
