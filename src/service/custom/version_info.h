#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// The newest release as the maker's version file "latest_version.json" describes it. Only
// `build` is ever compared; `version` is shown.
struct VersionInfo
{
    QString version;
    int build = 0;
    QStringList list; // release notes in Chinese, one entry per line
    QStringList enList; // release notes in English

    // Reads the five required keys ("version", "build", "updateAt", "list", "enList", with
    // their types); throws std::invalid_argument naming the first that is missing or mistyped.
    static VersionInfo fromJson(const QJsonObject &json);
    bool operator==(const VersionInfo &) const = default;
};
