#include "core/settings/settings_groups.h"

GestureSettings GestureSettings::fromJson(const Json &json)
{
    GestureSettings s;
    s.doubleTapBarCover = jsonBool(json, "doubleTapBarCover", false);
    s.doubleTapBarLyric = jsonBool(json, "doubleTapBarLyric", false);
    s.doubleTapNowPlayingList = jsonBool(json, "doubleTapNowPlayingList", false);
    s.preferTranslationLyricBar = jsonBool(json, "preferTranslationLyricBar", false);
    s.enableMusicBarSlideUpGesture = jsonBool(json, "enableMusicBarSlideUpGesture", true);
    return s;
}

Json GestureSettings::toJson() const
{
    Json j = Json::object();
    j["doubleTapBarCover"] = doubleTapBarCover.value();
    j["doubleTapBarLyric"] = doubleTapBarLyric.value();
    j["doubleTapNowPlayingList"] = doubleTapNowPlayingList.value();
    j["preferTranslationLyricBar"] = preferTranslationLyricBar;
    j["enableMusicBarSlideUpGesture"] = enableMusicBarSlideUpGesture;
    return j;
}

CustomContentSettings CustomContentSettings::fromJson(const Json &json)
{
    CustomContentSettings s;
    s.lyricEndingTips = jsonOptText(json, "lyricEndingTips");
    s.listEndingTips = jsonOptText(json, "listEndingTips");
    s.hitokotoForList = jsonOptTextList(json, "hitokotoForList");
    return s;
}

Json CustomContentSettings::toJson() const
{
    Json j = Json::object();
    j["lyricEndingTips"] = jsonValue(lyricEndingTips);
    j["listEndingTips"] = jsonValue(listEndingTips);
    j["hitokotoForList"] = jsonValue(hitokotoForList);
    return j;
}

DataFetchSettings DataFetchSettings::fromJson(const Json &json)
{
    DataFetchSettings s;
    s.incrementalSync = jsonBool(json, "incrementalSync", true);
    s.suggestionListId = jsonText(json, "suggestionListId", QString());
    s.suggestionSize = jsonInt(json, "suggestionSize", 50);
    s.fetchIntervalOfSongList = jsonInt(json, "fetchIntervalOfSongList", 1);
    s.fetchIntervalOfSong = jsonInt(json, "fetchIntervalOfSong", 1);
    s.fetchIntervalOfAlbum = jsonInt(json, "fetchIntervalOfAlbum", 1);
    s.fetchIntervalOfArtist = jsonInt(json, "fetchIntervalOfArtist", 1);
    if (const auto seconds = jsonOptInt(json, "lastFetchTimeOfFavorite"))
        s.lastFetchTimeOfFavorite = QDateTime::fromSecsSinceEpoch(*seconds);
    return s;
}

Json DataFetchSettings::toJson() const
{
    Json j = Json::object();
    j["incrementalSync"] = incrementalSync;
    j["suggestionListId"] = jsonValue(suggestionListId);
    j["suggestionSize"] = suggestionSize;
    j["fetchIntervalOfSongList"] = fetchIntervalOfSongList;
    j["fetchIntervalOfSong"] = fetchIntervalOfSong;
    j["fetchIntervalOfAlbum"] = fetchIntervalOfAlbum;
    j["fetchIntervalOfArtist"] = fetchIntervalOfArtist;
    j["lastFetchTimeOfFavorite"] = lastFetchTimeOfFavorite
        ? Json(lastFetchTimeOfFavorite->toSecsSinceEpoch())
        : Json(nullptr);
    return j;
}

ReplayGainSettings ReplayGainSettings::fromJson(const Json &json)
{
    ReplayGainSettings s;
    s.enable = jsonBool(json, "enable", false);
    s.preferAlbumGain = jsonBool(json, "preferAlbumGain", true);
    s.preAmplification = jsonReal(json, "preAmplification", 0.0);
    return s;
}

Json ReplayGainSettings::toJson() const
{
    Json j = Json::object();
    j["enable"] = enable;
    j["preferAlbumGain"] = preferAlbumGain;
    j["preAmplification"] = preAmplification;
    return j;
}

WindowFrameSettings WindowFrameSettings::fromJson(const Json &json)
{
    WindowFrameSettings s;
    s.width = jsonOptReal(json, "width");
    s.height = jsonOptReal(json, "height");
    return s;
}

Json WindowFrameSettings::toJson() const
{
    Json j = Json::object();
    j["width"] = jsonOpt(width);
    j["height"] = jsonOpt(height);
    return j;
}

NetworkSettings NetworkSettings::fromJson(const Json &json)
{
    NetworkSettings s;
    s.enableProxy = jsonRequiredBool(json, "enableProxy");
    s.proxyAddress = jsonOptText(json, "proxyAddress");
    return s;
}

Json NetworkSettings::toJson() const
{
    Json j = Json::object();
    j["enableProxy"] = enableProxy;
    j["proxyAddress"] = jsonValue(proxyAddress);
    return j;
}

std::optional<NetworkSettings> NetworkSettings::fromTransferPayload(const QString &payload)
{
    const Json decoded = parseJsonText(payload);
    if (!decoded.is_object())
        return std::nullopt;
    const auto it = decoded.find("network");
    if (it == decoded.end() || !it->is_object())
        return std::nullopt;
    return fromJson(*it);
}

OtherSettings OtherSettings::fromJson(const Json &json)
{
    OtherSettings s;
    s.debugMode = jsonOptBool(json, "debugMode");
    s.outputAudioTrack = jsonBool(json, "outputAudioTrack", false);
    s.language = jsonText(json, "language", QStringLiteral("system"));
    s.agreePrivacyPolicy = jsonBool(json, "agreePrivacyPolicy", false);
    return s;
}

Json OtherSettings::toJson() const
{
    Json j = Json::object();
    j["debugMode"] = jsonOpt(debugMode);
    j["outputAudioTrack"] = outputAudioTrack;
    j["language"] = jsonValue(language);
    j["agreePrivacyPolicy"] = agreePrivacyPolicy;
    return j;
}

LyricsSettings LyricsSettings::fromJson(const Json &json)
{
    LyricsSettings s;
    s.ignoreShortLyrics = jsonBool(json, "ignoreShortLyrics", false);
    // Matched against each value's position: anything that matches none reads as closed,
    // without making the group unreadable.
    const auto pip = json.find("pipLyrics");
    if (pip != json.end() && pip->is_number_integer()) {
        const qint64 position = pip->get<qint64>();
        if (position >= 0 && position <= 2)
            s.pipLyrics = static_cast<IosPipLyricsType>(position);
    }
    s.overlayLyrics = jsonBool(json, "overlayLyrics", false);
    s.overlayLyricsHeightOffset = jsonInt(json, "overlayLyricsHeightOffset", 0);
    s.lockOverlayLyrics = jsonBool(json, "lockOverlayLyrics", false);
    s.singleLineOverlayLyrics = jsonBool(json, "singleLineOverlayLyrics", false);
    s.overlayLyricsColor = jsonOptInt(json, "overlayLyricsColor");
    s.overlayLyricsFontSize = jsonInt(json, "overlayLyricsFontSize", 16);
    s.overlayLyricsWidthPercent = jsonReal(json, "overlayLyricsWidthPercent", 0.1);
    s.overlayLyricsLeftPercent = jsonReal(json, "overlayLyricsLeftPercent", 0.1);
    s.lyricsNotificationOffset = jsonReal(json, "lyricsNotificationOffset", 0.0);
    return s;
}

Json LyricsSettings::toJson() const
{
    Json j = Json::object();
    j["ignoreShortLyrics"] = ignoreShortLyrics;
    j["pipLyrics"] = storedPosition(pipLyrics);
    j["overlayLyrics"] = overlayLyrics;
    j["overlayLyricsHeightOffset"] = overlayLyricsHeightOffset;
    j["lockOverlayLyrics"] = lockOverlayLyrics;
    j["singleLineOverlayLyrics"] = singleLineOverlayLyrics;
    j["overlayLyricsColor"] = jsonOpt(overlayLyricsColor);
    j["overlayLyricsFontSize"] = overlayLyricsFontSize;
    j["overlayLyricsWidthPercent"] = overlayLyricsWidthPercent;
    j["overlayLyricsLeftPercent"] = overlayLyricsLeftPercent;
    j["lyricsNotificationOffset"] = lyricsNotificationOffset;
    return j;
}
