#pragma once

#include "core/settings/settings_json.h"

#include <QMap>
#include <QString>

// Which song list is meant: the songs route carries it as its query, a play queue keeps the
// one it was started from.
struct PageInfo
{
    QString type;
    QString pageTitle;
    QString pageSubTitle;
    QString id;
    bool isSmartPlaylist = false;
    bool playlistVisible = false;
    QString playlistComment;

    // Seven texts in a fixed key order; the flags as "true" / "false".
    Json toJson() const;
    QMap<QString, QString> toQuery() const;
    // Missing texts read as empty; a flag is set only by the exact text "true".
    static PageInfo fromQuery(const QMap<QString, QString> &query);
    // The stored form: a non-object or non-text values read as missing.
    static PageInfo fromJson(const Json &json);

    bool operator==(const PageInfo &) const = default;
};

// The play-source key of a list: its type, or type "=" id when the id is not blank. A queue
// started from the list carries it as its id.
QString queryPair(const PageInfo &page);
