/*
 * Builds the stored JSON of a server's information with the same keys, order and nulls as
 * MusicServerInfo::toJson, so a change to the stored form has to be made in both places.
 */
#include "service/model/server_info_json.h"

#include <nlohmann/json.hpp>

Json serverInfoJson(const MusicServerInfo &info)
{
    auto optionalText = [](const std::optional<QString> &text) -> Json {
        return text ? Json(text->toStdString()) : Json(nullptr);
    };
    Json json = Json::object();
    json["status"] = optionalText(info.status);
    json["version"] = optionalText(info.version);
    json["type"] = optionalText(info.type);
    json["serverVersion"] = optionalText(info.serverVersion);
    if (info.scanStatus) {
        Json scan = Json::object();
        scan["scanning"] = info.scanStatus->scanning;
        // Within a known scan status the count and the last scan can still be absent, so each gets
        // its own null.
        scan["count"] = info.scanStatus->count ? Json(*info.scanStatus->count) : Json(nullptr);
        scan["folderCount"] = info.scanStatus->folderCount;
        scan["lastScan"] = info.scanStatus->lastScan
            ? Json(info.scanStatus->lastScan->toMSecsSinceEpoch())
            : Json(nullptr);
        json["scanStatus"] = scan;
    } else {
        json["scanStatus"] = nullptr;
    }
    return json;
}
