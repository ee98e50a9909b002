#include "service/settings/service_settings_groups.h"

#include "core/util/utils.h"

namespace {

template <AppEnum E> E byPosition(const Json &json, const char *key, E fallback)
{
    return static_cast<E>(jsonEnumPosition(json, key, enumCount<E>(), enumPosition(fallback)));
}

template <AppEnum E> Json position(E value)
{
    return Json(enumPosition(value));
}

template <AppEnum E> Json name(E value)
{
    return jsonValue(enumName(value));
}

// By-name members: a text that names no value (or anything missing) gives the fallback.
template <AppEnum E> E byName(const Json &json, const char *key, E fallback, bool lowerCase = false)
{
    std::optional<QString> text = jsonOptText(json, key);
    if (!text)
        return fallback;
    if (lowerCase)
        text = text->toLower();
    return enumFromName<E>(*text).value_or(fallback);
}

} // namespace

TransformSettings TransformSettings::fromJson(const Json &json)
{
    TransformSettings s;
    s.allowMobileStream = jsonBool(json, "allowMobileStream", false);
    s.ngOnlineAudioQuality = byPosition(json, "ngOnlineAudioQuality", AudioQuality::standard);
    s.wifiOnlineAudioQuality = byPosition(json, "wifiOnlineAudioQuality", AudioQuality::origin);
    s.dlnaCompatibleMode = jsonBool(json, "dlnaCompatibleMode", false);
    s.transcodeFormats = byPosition(json, "transcodeFormats", AudioFormat::mp3);
    s.saveWhenStreaming = jsonBool(json, "saveWhenStreaming", true);
    s.autoDownloadSongTypes = jsonTextList(json, "autoDownloadSongTypes");
    s.autoDownloadAudioQuality = byPosition(json, "autoDownloadAudioQuality", AudioQuality::origin);
    s.downloadLimit = jsonInt(json, "downloadLimit", 2);
    s.lastDownloadAudioQuality = byPosition(json, "lastDownloadAudioQuality", AudioQuality::origin);
    s.lastDownloadPath = jsonOptText(json, "lastDownloadPath");
    s.songCachePath = jsonOptText(json, "songCachePath");
    return s;
}

Json TransformSettings::toJson() const
{
    Json j = Json::object();
    j["allowMobileStream"] = allowMobileStream;
    j["ngOnlineAudioQuality"] = position(ngOnlineAudioQuality);
    j["wifiOnlineAudioQuality"] = position(wifiOnlineAudioQuality);
    j["dlnaCompatibleMode"] = dlnaCompatibleMode;
    j["transcodeFormats"] = position(transcodeFormats);
    j["saveWhenStreaming"] = saveWhenStreaming;
    j["autoDownloadSongTypes"] = jsonValue(autoDownloadSongTypes);
    j["autoDownloadAudioQuality"] = position(autoDownloadAudioQuality);
    j["downloadLimit"] = downloadLimit;
    j["lastDownloadAudioQuality"] = position(lastDownloadAudioQuality);
    j["lastDownloadPath"] = jsonValue(lastDownloadPath);
    j["songCachePath"] = jsonValue(songCachePath);
    return j;
}

PlayModeSettings PlayModeSettings::fromJson(const Json &json)
{
    PlayModeSettings s;
    s.loopMode = jsonBool(json, "loopMode", false);
    s.allSong = byPosition(json, "allSong", PlayMode::shuffle);
    s.localSong = byPosition(json, "localSong", PlayMode::shuffle);
    s.starredSong = byPosition(json, "starredSong", PlayMode::shuffle);
    s.suggestSong = byPosition(json, "suggestSong", PlayMode::shuffle);
    s.albumSong = byPosition(json, "albumSong", PlayMode::shuffle);
    s.playlistSong = byPosition(json, "playlistSong", PlayMode::shuffle);
    s.folderSong = byPosition(json, "folderSong", PlayMode::shuffle);
    s.artistSong = byPosition(json, "artistSong", PlayMode::shuffle);
    return s;
}

Json PlayModeSettings::toJson() const
{
    Json j = Json::object();
    j["loopMode"] = loopMode.value();
    j["allSong"] = position(allSong);
    j["localSong"] = position(localSong);
    j["starredSong"] = position(starredSong);
    j["suggestSong"] = position(suggestSong);
    j["albumSong"] = position(albumSong);
    j["playlistSong"] = position(playlistSong);
    j["folderSong"] = position(folderSong);
    j["artistSong"] = position(artistSong);
    return j;
}

SortSettings SortSettings::fromJson(const Json &json)
{
    const SortSettings d;
    SortSettings s;
    s.albumSortType = byPosition(json, "albumSortType", d.albumSortType);
    s.artistSortType = byPosition(json, "artistSortType", d.artistSortType);
    s.allSongSortType = byPosition(json, "allSongSortType", d.allSongSortType);
    s.localSongSortType = byPosition(json, "localSongSortType", d.localSongSortType);
    s.starredSongSortType = byPosition(json, "starredSongSortType", d.starredSongSortType);
    s.albumSongSortType = byPosition(json, "albumSongSortType", d.albumSongSortType);
    s.songListSongSortType = byPosition(json, "songListSongSortType", d.songListSongSortType);
    s.folderSortType = byPosition(json, "folderSortType", d.folderSortType);
    s.genreSortType = byPosition(json, "genreSortType", d.genreSortType);
    return s;
}

Json SortSettings::toJson() const
{
    Json j = Json::object();
    j["albumSortType"] = position(albumSortType);
    j["artistSortType"] = position(artistSortType);
    j["allSongSortType"] = position(allSongSortType);
    j["localSongSortType"] = position(localSongSortType);
    j["starredSongSortType"] = position(starredSongSortType);
    j["albumSongSortType"] = position(albumSongSortType);
    j["songListSongSortType"] = position(songListSongSortType);
    j["folderSortType"] = position(folderSortType);
    j["genreSortType"] = position(genreSortType);
    return j;
}

LibrarySettings LibrarySettings::fromJson(const Json &json)
{
    LibrarySettings s;
    if (!jsonHas(json, "apiType"))
        throw SettingsReadError(QStringLiteral("required \"apiType\" is missing"));
    s.apiType = byPosition(json, "apiType", MusicServerType::subsonic);
    s.serverType = jsonOptText(json, "serverType");
    s.serverVersion = jsonOptText(json, "serverVersion");
    s.synoConnectId = jsonOptText(json, "synoConnectId");
    s.mainHost = jsonOptText(json, "mainHost");
    s.bakHost = jsonOptText(json, "bakHost");
    if (jsonHas(json, "loginInfo"))
        s.loginInfo = jsonObjectOf(json.at("loginInfo"), "loginInfo");
    s.username = jsonOptText(json, "username");
    s.password = jsonOptText(json, "password");
    s.scanning = jsonBool(json, "scanning", false);
    s.songCount = jsonInt(json, "songCount", 0);
    const QString scanTime = jsonRequiredText(json, "lastScanTime");
    s.lastScanTime = parseLocalDateTime(scanTime);
    s.searchHistory = jsonTextList(json, "searchHistory");
    return s;
}

Json LibrarySettings::toJson() const
{
    Json j = Json::object();
    j["apiType"] = position(apiType);
    j["serverType"] = jsonValue(serverType);
    j["serverVersion"] = jsonValue(serverVersion);
    j["synoConnectId"] = jsonValue(synoConnectId);
    j["mainHost"] = jsonValue(mainHost);
    j["bakHost"] = jsonValue(bakHost);
    j["loginInfo"] = loginInfo;
    j["username"] = jsonValue(username);
    j["password"] = jsonValue(password);
    j["scanning"] = scanning;
    j["songCount"] = songCount;
    j["lastScanTime"] = jsonValue(formatDate(lastScanTime.value_or(QDateTime::currentDateTime())));
    j["searchHistory"] = jsonValue(searchHistory);
    return j;
}

void LibrarySettings::addToSearchHistory(const QString &keyword)
{
    searchHistory.removeAll(keyword);
    searchHistory.prepend(keyword);
    while (searchHistory.size() > 10)
        searchHistory.removeLast();
}

PlayerSettings PlayerSettings::fromJson(const Json &json)
{
    PlayerSettings s;
    s.enableLockLyric = jsonBool(json, "enableLockLyric", false);
    s.enableStatusBarLyric = jsonBool(json, "enableStatusBarLyric", false);
    s.enableSystemStatusBarLyric = jsonBool(json, "enableSystemStatusBarLyric", false);
    s.showAllSongList = jsonBool(json, "showAllSongList", false);
    s.privacyVersion = jsonInt(json, "privacyVersion", 1);
    s.stopWhenSongFinished = jsonBool(json, "stopWhenSongFinished", false);
    s.autoPlayOnStart = jsonBool(json, "autoPlayOnStart", false);
    s.macStatusBarWidth = jsonInt(json, "macStatusBarWidth", 300);
    s.longAudioMinDuration = jsonInt(json, "longAudioMinDuration", 7);
    s.excludeLongAudio = jsonBool(json, "excludeLongAudio", false);
    s.saveLongAudioProgress = jsonBool(json, "saveLongAudioProgress", false);
    s.longAudioSpeed = jsonLenientReal(json, "longAudioSpeed", 1.0);
    s.mpvAudioFormat = byName(json, "mpvAudioFormat", MpvAudioFormat::s16);
    s.mpvAudioOutDriver = byName(json, "mpvAudioOutDriver", MpvAudioOutDriver::auto_);
    s.mpvGaplessMode = byName(json, "mpvGaplessMode", MpvGaplessMode::weak, true);
    s.localVolume = jsonLenientReal(json, "localVolume", 1.0);
    s.dlnaVolume = jsonLenientReal(json, "dlnaVolume", 0.5);
    s.userTipsFlags = jsonTextList(json, "userTipsFlags");
    s.volumeFadeInOut = jsonBool(json, "volumeFadeInOut", true);
    return s;
}

Json PlayerSettings::toJson() const
{
    Json j = Json::object();
    j["enableLockLyric"] = enableLockLyric;
    j["enableStatusBarLyric"] = enableStatusBarLyric;
    j["enableSystemStatusBarLyric"] = enableSystemStatusBarLyric;
    j["showAllSongList"] = showAllSongList;
    j["privacyVersion"] = privacyVersion;
    j["stopWhenSongFinished"] = stopWhenSongFinished;
    j["autoPlayOnStart"] = autoPlayOnStart;
    j["macStatusBarWidth"] = macStatusBarWidth;
    j["longAudioMinDuration"] = longAudioMinDuration;
    j["excludeLongAudio"] = excludeLongAudio;
    j["saveLongAudioProgress"] = saveLongAudioProgress;
    j["longAudioSpeed"] = longAudioSpeed;
    j["mpvAudioFormat"] = name(mpvAudioFormat);
    j["mpvAudioOutDriver"] = name(mpvAudioOutDriver);
    j["mpvGaplessMode"] = name(mpvGaplessMode);
    j["localVolume"] = localVolume;
    j["dlnaVolume"] = dlnaVolume;
    j["userTipsFlags"] = jsonValue(userTipsFlags);
    j["volumeFadeInOut"] = volumeFadeInOut;
    return j;
}

ThemeSettings ThemeSettings::fromJson(const Json &json)
{
    ThemeSettings s;
    s.themeType = byPosition(json, "themeType", ThemeType::defaultTheme);
    s.transparentWindow = jsonBool(json, "transparentWindow", true);
    s.customBackground = jsonOptText(json, "customBackground");
    s.customBackgroundBlur = jsonOptReal(json, "customBackgroundBlur");
    s.primaryColor = jsonOptInt(json, "primaryColor");
    s.ignoreEmptyLine = jsonBool(json, "ignoreEmptyLine", true);
    s.playingLyricColor = jsonOptInt(json, "playingLyricColor");
    s.playingLyricTextSize = jsonReal(json, "playingLyricTextSize", 16.0);
    s.controllerStyle = byPosition(json, "controllerStyle", MusicControllerStyle::color);
    s.albumCoverStyle = byPosition(json, "albumCoverStyle", AlbumCoverStyle::circle);
    s.musicControllerOffset = jsonInt(json, "musicControllerOffset", 0);
    s.powerSaveMode = jsonBool(json, "powerSaveMode", true);
    s.playingLyricCenter = jsonBool(json, "playingLyricCenter", true);
    s.showSettingIcon = jsonBool(json, "showSettingIcon", false);
    return s;
}

Json ThemeSettings::toJson() const
{
    Json j = Json::object();
    j["themeType"] = position(themeType);
    j["transparentWindow"] = transparentWindow;
    j["customBackground"] = jsonValue(customBackground);
    j["customBackgroundBlur"] = jsonOpt(customBackgroundBlur);
    j["primaryColor"] = jsonOpt(primaryColor);
    j["ignoreEmptyLine"] = ignoreEmptyLine;
    j["playingLyricColor"] = jsonOpt(playingLyricColor.value());
    j["playingLyricTextSize"] = playingLyricTextSize.value();
    j["controllerStyle"] = position(controllerStyle.value());
    j["albumCoverStyle"] = position(albumCoverStyle);
    j["musicControllerOffset"] = musicControllerOffset.value();
    j["powerSaveMode"] = powerSaveMode;
    j["playingLyricCenter"] = playingLyricCenter.value();
    j["showSettingIcon"] = showSettingIcon.value();
    return j;
}

PersonalizationSettings PersonalizationSettings::fromJson(const Json &json)
{
    PersonalizationSettings s;
    s.autoOpenPlayingPage = jsonBool(json, "autoOpenPlayingPage", true);
    s.autoKeepScreenOn = jsonBool(json, "autoKeepScreenOn", true);
    s.allowPlayWithOtherApps = jsonBool(json, "allowPlayWithOtherApps", false);
    s.showHomeSuggestion = jsonBool(json, "showHomeSuggestion", false);
    s.homeSuggestionType = byPosition(json, "homeSuggestionType", HomeSuggestionType::song);
    s.artistGrid = jsonBool(json, "artistGrid", false);
    s.showTitleInControlBar = jsonBool(json, "showTitleInControlBar", false);
    s.doubleClickToPlay = jsonBool(json, "doubleClickToPlay", false);
    s.rewindSeconds = jsonInt(json, "rewindSeconds", 15);
    s.rememberLongAudioSpeed = jsonBool(json, "rememberLongAudioSpeed", false);
    s.tvMode = jsonBool(json, "tvMode", false);
    s.musicRoamingMode = jsonBool(json, "musicRoamingMode", false);
    return s;
}

Json PersonalizationSettings::toJson() const
{
    Json j = Json::object();
    j["autoOpenPlayingPage"] = autoOpenPlayingPage;
    j["autoKeepScreenOn"] = autoKeepScreenOn;
    j["allowPlayWithOtherApps"] = allowPlayWithOtherApps;
    j["showHomeSuggestion"] = showHomeSuggestion;
    j["homeSuggestionType"] = position(homeSuggestionType);
    j["artistGrid"] = artistGrid;
    j["showTitleInControlBar"] = showTitleInControlBar;
    j["doubleClickToPlay"] = doubleClickToPlay;
    j["rewindSeconds"] = rewindSeconds.value();
    j["rememberLongAudioSpeed"] = rememberLongAudioSpeed;
    j["tvMode"] = tvMode;
    j["musicRoamingMode"] = musicRoamingMode;
    return j;
}

CustomApiSettings CustomApiSettings::fromJson(const Json &json)
{
    CustomApiSettings s;
    s.authentication = jsonOptText(json, "authentication");
    s.preferServerApi = jsonBool(json, "preferServerApi", true);
    s.lyricUrl = jsonOptText(json, "lyricUrl");
    s.lyricConfirmUrl = jsonOptText(json, "lyricConfirmUrl");
    s.coverUrl = jsonOptText(json, "coverUrl");
    s.requestAlbumCover = jsonBool(json, "requestAlbumCover", true);
    s.requestArtistImage = jsonBool(json, "requestArtistImage", true);
    s.songDetailUrl = jsonOptText(json, "songDetailUrl");
    s.songDetailPathRegex = jsonOptText(json, "songDetailPathRegex");
    s.translationType = byPosition(json, "translationType", TranslationType::none);
    s.translationAppId = jsonOptText(json, "translationAppId");
    s.translationAppKey = jsonOptText(json, "translationAppKey");
    s.googleTranslateBaseUrl = jsonOptText(json, "googleTranslateBaseUrl");
    s.targetLanguage = byPosition(json, "targetLanguage", TargetLanguage::zhCn);
    return s;
}

Json CustomApiSettings::toJson() const
{
    Json j = Json::object();
    j["authentication"] = jsonValue(authentication);
    j["preferServerApi"] = preferServerApi;
    j["lyricUrl"] = jsonValue(lyricUrl);
    j["lyricConfirmUrl"] = jsonValue(lyricConfirmUrl);
    j["coverUrl"] = jsonValue(coverUrl);
    j["requestAlbumCover"] = requestAlbumCover;
    j["requestArtistImage"] = requestArtistImage;
    j["songDetailUrl"] = jsonValue(songDetailUrl);
    j["songDetailPathRegex"] = jsonValue(songDetailPathRegex);
    j["translationType"] = position(translationType);
    j["translationAppId"] = jsonValue(translationAppId);
    j["translationAppKey"] = jsonValue(translationAppKey);
    j["googleTranslateBaseUrl"] = jsonValue(googleTranslateBaseUrl);
    j["targetLanguage"] = position(targetLanguage);
    return j;
}

std::optional<CustomApiSettings> CustomApiSettings::fromTransferPayload(const QString &payload)
{
    const Json decoded = parseJsonText(payload);
    if (!decoded.is_object())
        return std::nullopt;
    const auto it = decoded.find("customApi");
    if (it == decoded.end() || !it->is_object())
        return std::nullopt;
    return fromJson(*it);
}

DesktopSettings DesktopSettings::fromJson(const Json &json)
{
    DesktopSettings s;
    for (const QString &text : jsonTextList(json, "systemHotkeyActions"))
        s.systemHotkeyActions.push_back(
            enumFromName<HotKeyAction>(text).value_or(HotKeyAction::none));
    return s;
}

Json DesktopSettings::toJson() const
{
    Json list = Json::array();
    for (HotKeyAction action : systemHotkeyActions)
        list.push_back(enumName(action).toStdString());
    Json j = Json::object();
    j["systemHotkeyActions"] = list;
    return j;
}
