/*
 * Splits a model identifier character by character and writes the computer name in pinyin: digits
 * and commas go only to osVersion, ASCII letters only to device, so "debian12" gives "debian" and
 * "12".
 */
#include "core/util/device_identity.h"

#include "core/util/pinyin.h"

#include <QSysInfo>

DeviceIdentity makeDeviceIdentity(const QString &modelIdentifier, const QString &computerName)
{
    DeviceIdentity id;
    for (QChar c : modelIdentifier) {
        const bool asciiLetter = c.unicode() < 128 && c.isLetter();
        if (!c.isDigit() && c != QLatin1Char(','))
            id.device += c;
        if (!asciiLetter)
            id.osVersion += c;
    }
    id.deviceName = fullPinyin(computerName);
    return id;
}

DeviceIdentity deviceIdentity()
{
    return makeDeviceIdentity(
        QSysInfo::productType() + QSysInfo::productVersion(), QSysInfo::machineHostName());
}
