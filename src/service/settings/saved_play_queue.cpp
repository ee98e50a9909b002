/*
 * Builds the saved part of the play queue and converts it to and from JSON. Both ways in pass
 * through create, which supplies the play order when none is given. toJson leaves that order out,
 * so a queue read from the store has an empty one.
 */
#include "service/settings/saved_play_queue.h"

SavedPlayQueue SavedPlayQueue::create(qint64 itemCount, std::optional<qint64> currentIndex, const QString &id,
    PlayMode playMode, std::vector<qint64> playOrder, std::optional<Json> pageInfo, qint64 position)
{
    SavedPlayQueue q;
    q.id = id;
    q.currentIndex = currentIndex;
    q.playMode = playMode;
    q.pageInfo = std::move(pageInfo);
    q.position = position;
    // Three items without an order give 0, 1, 2. fromJson passes zero items, so the loop adds
    // nothing.
    if (playOrder.empty()) {
        for (qint64 i = 0; i < itemCount; ++i)
            playOrder.push_back(i);
    }
    q.playOrder = std::move(playOrder);
    return q;
}

SavedPlayQueue SavedPlayQueue::fromJson(const Json &json)
{
    const QString id = jsonRequiredText(json, "id");
    const auto position = jsonOptInt(json, "position");
    // The position is required: its absence rejects the whole record, which readLastPlaylist then
    // reports as no queue.
    if (!position)
        throw SettingsReadError(QStringLiteral("required \"position\" is missing"));
    const auto currentIndex = jsonOptInt(json, "currentIndex");
    const PlayMode mode = static_cast<PlayMode>(
        jsonEnumPosition(json, "playMode", enumCount<PlayMode>(), enumPosition(PlayMode::shuffle)));
    Json pageInfo = Json::object();
    if (jsonHas(json, "pageInfo"))
        pageInfo = jsonObjectOf(json.at("pageInfo"), "pageInfo");
    return create(0, currentIndex, id, mode, {}, pageInfo, *position);
}

Json SavedPlayQueue::toJson() const
{
    Json j = Json::object();
    j["id"] = jsonValue(id);
    j["currentIndex"] = jsonOpt(currentIndex);
    j["position"] = position;
    j["playMode"] = enumPosition(playMode);
    j["pageInfo"] = pageInfo.value_or(Json(nullptr));
    return j;
}
