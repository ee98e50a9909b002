/*
 * Turns the text received from another device into typed settings and servers, then writes the
 * picked ones into the local settings. Parsing isolates each group and each server entry, so one
 * that cannot be read is logged and left out while the rest survive. Nothing local changes until
 * apply, which works on copies and leaves the parsed data as it was. It reports the server that
 * was current beforehand, so that value is taken before any server is added.
 */
#include "pages/transfer/transfer_import.h"

#include "core/log/app_logger.h"
#include "pages/login/login_bloc.h"
#include "service/music_service_hub.h"
#include "service/settings/app_settings.h"

#include <QUrl>

namespace {

const QString kImportTag = QStringLiteral("DataTransferPage");

bool isImportedHostUrl(const QString &text)
{
    // StrictMode refuses malformed text instead of repairing it. QUrl lowercases the scheme, so an
    // address written with "HTTP" passes too.
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty()
        && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

std::optional<ServerConfig> importedServer(const Json &entry)
{
    ServerConfig config = ServerConfig::fromJson(entry);
    // Addresses are dropped one by one, and the entry fails only when none is left: one http and
    // one ftp address give a server with a single host.
    std::erase_if(config.hosts, [](const HostInfo &h) { return !isImportedHostUrl(h.url); });
    if (config.hosts.empty())
        throw SettingsReadError(QStringLiteral("no http or https address"));
    return config;
}

} // namespace

TransferImport TransferImport::parse(const QString &text)
{
    TransferImport out;
    Json decoded;
    try {
        decoded = parseJsonText(text);
    } catch (const SettingsReadError &) {
        return out;
    }
    if (!decoded.is_object())
        return out;
    // Gives an empty optional when the group is absent, is no object or cannot be read. The
    // decltype only names the type read returns and does not run it, so each return has the same
    // type.
    const auto readGroup = [&decoded](const char *key, auto read) {
        const auto it = decoded.find(key);
        if (it == decoded.end() || !it->is_object())
            return decltype(std::optional(read(*it))){};
        try {
            return std::optional(read(*it));
        } catch (const std::exception &error) {
            logWarning(kImportTag,
                QStringLiteral("Skipped \"%1\": ").arg(QLatin1String(key))
                    + QString::fromUtf8(error.what()));
            return decltype(std::optional(read(*it))){};
        }
    };
    out.m_customApi
        = readGroup("customApi", [](const Json &j) { return CustomApiSettings::fromJson(j); });
    out.m_network
        = readGroup("network", [](const Json &j) { return NetworkSettings::fromJson(j); });
    const auto servers = decoded.find("servers");
    if (servers != decoded.end() && servers->is_array()) {
        for (const Json &entry : *servers) {
            if (!entry.is_object())
                continue;
            try {
                if (std::optional<ServerConfig> config = importedServer(entry))
                    out.m_servers.push_back(std::move(*config));
            } catch (const std::exception &error) {
                logWarning(kImportTag,
                    QStringLiteral("Skipped a received server: ")
                        + QString::fromUtf8(error.what()));
            }
        }
    }
    return out;
}

TransferImport::Outcome TransferImport::apply(
    const Choice &choice, AppSettings &settings, MusicServiceHub &hub) const
{
    Outcome outcome;
    outcome.oldServerId = settings.musicServer.currentServerId;
    if (choice.customApi && m_customApi) {
        settings.customApi = *m_customApi;
        settings.saveCustomApiSettings();
        logInfo(kImportTag, QStringLiteral("自定义 API 配置已恢复"));
    }
    if (choice.network && m_network) {
        settings.network = *m_network;
        settings.saveNetworkSettings();
        logInfo(kImportTag, QStringLiteral("网络配置已恢复"));
    }
    for (const ServerConfig &received : m_servers) {
        if (!choice.serverIds.contains(received.id))
            continue;
        // The choice is matched on the received id, so a new id goes only to this copy, and it is
        // settled before the service is created from the configuration.
        ServerConfig config = received;
        // A received id that is taken here would replace a local server.
        if (config.id.isEmpty() || settings.musicServer.server(config.id))
            config.id = ServerConfig::newId();
        config.service = hub.createService(config);
        AppSettings::addServer(settings.musicServer, std::move(config), true);
        ++outcome.serversAdded;
    }
    // Runs once after the loop, because only the kind of the server that ends up current matters.
    if (outcome.serversAdded > 0) {
        applyServerTypeDefaults(hub.currentServerType(), settings, hub);
        logDebug(kImportTag, QStringLiteral("初始化完成"));
    }
    outcome.hasCurrentService = hub.currentService() != nullptr;
    return outcome;
}
