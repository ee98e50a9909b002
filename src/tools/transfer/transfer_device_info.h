#pragma once

#include "core/settings/settings_json.h"

#include <QMap>
#include <QString>
#include <QUrlQuery>

// How an instance describes itself to the other side of a device transfer: in the answer of
// the receiver's root and as the query of every pairing poll of the sender.
struct TransferDeviceInfo
{
    // The version of the transfer format: 2 is the key agreement with an authenticated cipher.
    static constexpr int currentSyncDataVersion = 2;
    // The schema version of the local database.
    static constexpr int currentDbVersion = 28;

    QString clientName;
    QString clientVersion;
    QString buildNumber;
    QString friendlyName;
    int settingsVersion = 0;
    int dbVersion = 0;
    int syncDataVersion = 0;

    // This instance, with a new random friendly name.
    static TransferDeviceInfo local();
    // Two capitalised common English words run together ("QuietRiver"), from the secure
    // random source.
    static QString randomFriendlyName();

    // The seven members in field order; integers stay numbers.
    Json toJson() const;
    // The compact JSON text.
    QString toJsonText() const;
    // Every member as text (integers in decimal), for a query.
    QUrlQuery toQuery() const;

    // A decoded JSON object: throws SettingsReadError when a text member is missing or not a
    // text, when settingsVersion or dbVersion is missing or neither a number nor a text. A text
    // that is not a decimal integer reads as 1; a missing syncDataVersion reads as 0.
    static TransferDeviceInfo fromJson(const Json &json);
    // The same rules for a map of texts (the query of a poll).
    static TransferDeviceInfo fromTexts(const QMap<QString, QString> &texts);

    bool operator==(const TransferDeviceInfo &) const = default;
};
