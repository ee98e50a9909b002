#pragma once

#include "core/settings/settings_groups.h"
#include "service/config/server_config.h"
#include "service/settings/service_settings_groups.h"

#include <QSet>
#include <QString>

#include <optional>
#include <vector>

class AppSettings;
class MusicServiceHub;

// The data a receiver got from a sender, read defensively: an entry of "servers" that is not a
// usable server configuration (unknown kind, members of the wrong type, no http or https
// address) is skipped with a log line, and a text that is no JSON object gives an empty import.
class TransferImport
{
public:
    static TransferImport parse(const QString &text);

    const std::optional<CustomApiSettings> &customApi() const { return m_customApi; }
    const std::optional<NetworkSettings> &network() const { return m_network; }
    const std::vector<ServerConfig> &servers() const { return m_servers; }
    bool isEmpty() const { return !m_customApi && !m_network && m_servers.empty(); }

    // What the receiver's user switched on and picked.
    struct Choice
    {
        bool customApi = false;
        bool network = false;
        QSet<QString> serverIds; // ids as listed in `servers`
    };
    struct Outcome
    {
        std::optional<QString> oldServerId; // the current server before
        int serversAdded = 0;
        bool hasCurrentService = false;
    };
    // Applies only the chosen parts: the custom API and network groups replace the local ones;
    // the chosen servers are added (a new id where one is taken already), their secrets go to
    // the keychain with the save, the last becomes current, and the settings that follow from
    // its kind are applied.
    Outcome apply(const Choice &choice, AppSettings &settings, MusicServiceHub &hub) const;

private:
    std::optional<CustomApiSettings> m_customApi;
    std::optional<NetworkSettings> m_network;
    std::vector<ServerConfig> m_servers;
};
