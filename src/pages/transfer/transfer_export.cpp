/*
 * Writes the chosen settings groups and servers into one JSON object; with nothing chosen the text
 * is an empty object.
 */
#include "pages/transfer/transfer_export.h"

#include "service/settings/app_settings.h"

QString buildTransferExport(const AppSettings &settings, const TransferExportChoice &choice)
{
    Json out = Json::object();
    if (choice.customApi)
        out["customApi"] = settings.customApi.toJson();
    if (choice.network)
        out["network"] = settings.network.toJson();
    Json servers = Json::array();
    // Walks the configured servers rather than the chosen ids, so an id that matches none adds
    // nothing.
    for (const ServerConfig &config : settings.musicServer.servers())
        if (choice.serverIds.contains(config.id))
            servers.push_back(config.toJson(SecretForm::included));
    if (!servers.empty())
        out["servers"] = servers;
    return QString::fromStdString(out.dump());
}
