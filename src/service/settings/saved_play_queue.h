#pragma once

#include "core/settings/settings_json.h"
#include "service/model/enums.h"

#include <QString>

#include <optional>
#include <vector>

// The saved part of the play queue ("last_playlist"): which queue, where in its play order,
// the play position and mode, and the page it came from. The items themselves are not saved
// here; the playback side fills them in.
struct SavedPlayQueue
{
    QString id;
    std::optional<qint64> currentIndex; // position in the play order
    qint64 position = 0; // milliseconds
    PlayMode playMode = PlayMode::all;
    // The page information keeps its stored object; an absent one is none.
    std::optional<Json> pageInfo;
    std::vector<qint64> playOrder;

    // With no play order (or an empty one) the order is the identity over `itemCount` items.
    static SavedPlayQueue create(qint64 itemCount, std::optional<qint64> currentIndex, const QString &id,
        PlayMode playMode, std::vector<qint64> playOrder = {},
        std::optional<Json> pageInfo = std::nullopt, qint64 position = 0);

    static SavedPlayQueue fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const SavedPlayQueue &) const = default;
};
