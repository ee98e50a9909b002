/*
 * Plain value types, one per settings group, that carry settings between stored JSON and the rest
 * of the program. A group starts from the defaults written here, fromJson builds one from a stored
 * object and toJson produces the object to store. The defaulted operator== compares member by
 * member, so a new field takes part in equality by itself, while the two JSON functions have to be
 * extended by hand.
 */
#pragma once

#include "core/settings/settings_json.h"
#include "core/value_notifier.h"
#include "service/model/enums.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// The settings groups whose members are the model's enumerations (stored by position unless
// noted). Same shape as the plain groups: key, defaults, from-JSON, to-JSON.

struct TransformSettings
{
    static constexpr const char *key = "transform_settings";
    bool allowMobileStream = false;
    AudioQuality ngOnlineAudioQuality = AudioQuality::standard;
    AudioQuality wifiOnlineAudioQuality = AudioQuality::origin;
    bool dlnaCompatibleMode = false;
    // subsonicStreamQuery lets the quality win: together with AudioQuality::origin it sends "raw"
    // whatever stands here, so for such streams the mp3 default matters only at a reduced quality.
    AudioFormat transcodeFormats = AudioFormat::mp3;
    bool saveWhenStreaming = true;
    QStringList autoDownloadSongTypes;
    AudioQuality autoDownloadAudioQuality = AudioQuality::origin;
    // In bytes the default is 2 * 1024 * 1024 * 1024 = 2147483648, one more than a signed 32-bit
    // integer holds, so a conversion has to stay in 64 bits.
    qint64 downloadLimit = 2; // GiB
    AudioQuality lastDownloadAudioQuality = AudioQuality::origin;
    std::optional<QString> lastDownloadPath;
    std::optional<QString> songCachePath;

    static TransformSettings fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const TransformSettings &) const = default;
};

struct PlayModeSettings
{
    static constexpr const char *key = "play_mode_settings";
    ValueNotifier<bool> loopMode{false};
    // The default object holds `all`; a stored object lacking a member reads it as shuffle.
    PlayMode allSong = PlayMode::all;
    PlayMode localSong = PlayMode::all;
    PlayMode starredSong = PlayMode::all;
    PlayMode suggestSong = PlayMode::all;
    PlayMode albumSong = PlayMode::all;
    PlayMode playlistSong = PlayMode::all;
    PlayMode folderSong = PlayMode::all;
    PlayMode artistSong = PlayMode::all;

    static PlayModeSettings fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const PlayModeSettings &) const = default;
};

// Stored by position, so new SortType enumerators belong at the end: one inserted in front of the
// enumerator stored as 3 would make existing settings with a 3 select its former predecessor.
struct SortSettings
{
    static constexpr const char *key = "sort_type_settings";
    SortType albumSortType = SortType::addTimeDesc;
    SortType artistSortType = SortType::artistAsc;
    SortType allSongSortType = SortType::addTimeDesc;
    SortType localSongSortType = SortType::addTimeDesc;
    SortType starredSongSortType = SortType::starTimeDesc;
    SortType albumSongSortType = SortType::trackAsc;
    SortType songListSongSortType = SortType::idAsc;
    SortType folderSortType = SortType::nameAsc;
    SortType genreSortType = SortType::nameAsc;

    static SortSettings fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const SortSettings &) const = default;
};

// The single server of the oldest settings format, and the search history.
struct LibrarySettings
{
    static constexpr const char *key = "library_settings";
    MusicServerType apiType = MusicServerType::subsonic;
    std::optional<QString> serverType;
    std::optional<QString> serverVersion;
    std::optional<QString> synoConnectId;
    std::optional<QString> mainHost;
    std::optional<QString> bakHost;
    Json loginInfo = Json::object();
    std::optional<QString> username;
    std::optional<QString> password;
    bool scanning = false;
    qint64 songCount = 0;
    std::optional<QDateTime> lastScanTime;
    // Add through addToSearchHistory, which keeps order, uniqueness and length; a direct append
    // would put the newest keyword last and could let the list outgrow its limit.
    QStringList searchHistory;

    static LibrarySettings fromJson(const Json &json);
    Json toJson() const;
    // Newest first, no copies, at most 10.
    void addToSearchHistory(const QString &keyword);
    bool operator==(const LibrarySettings &) const = default;
};

struct PlayerSettings
{
    static constexpr const char *key = "player_settings";
    bool enableLockLyric = false;
    bool enableStatusBarLyric = false;
    bool enableSystemStatusBarLyric = false;
    bool showAllSongList = false;
    qint64 privacyVersion = 1;
    bool stopWhenSongFinished = false;
    bool autoPlayOnStart = false;
    qint64 macStatusBarWidth = 300;
    qint64 longAudioMinDuration = 7;
    bool excludeLongAudio = false;
    bool saveLongAudioProgress = false;
    double longAudioSpeed = 1.0;
    // Being stored by name, this and the next two enumerations can be reordered or extended in the
    // middle without changing what stored settings mean; a changed name is what would lose them.
    MpvAudioFormat mpvAudioFormat = MpvAudioFormat::s16; // by name
    MpvAudioOutDriver mpvAudioOutDriver = MpvAudioOutDriver::auto_; // by name
    MpvGaplessMode mpvGaplessMode = MpvGaplessMode::weak; // by name
    double localVolume = 1.0;
    double dlnaVolume = 0.5;
    QStringList userTipsFlags;
    bool volumeFadeInOut = true;

    static PlayerSettings fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const PlayerSettings &) const = default;
};

struct ThemeSettings
{
    static constexpr const char *key = "theme_settings";
    ThemeType themeType = ThemeType::defaultTheme;
    bool transparentWindow = true;
    std::optional<QString> customBackground;
    std::optional<double> customBackgroundBlur;
    // Opaque red, 0xFFFF0000, is 4294901760 and does not fit a signed 32-bit integer; the 64-bit
    // type keeps such colours positive. No value means that no colour was chosen.
    std::optional<qint64> primaryColor; // ARGB
    bool ignoreEmptyLine = true;
    ValueNotifier<std::optional<qint64>> playingLyricColor; // ARGB
    ValueNotifier<double> playingLyricTextSize{16.0};
    ValueNotifier<MusicControllerStyle> controllerStyle{MusicControllerStyle::color};
    AlbumCoverStyle albumCoverStyle = AlbumCoverStyle::circle;
    ValueNotifier<qint64> musicControllerOffset{0};
    bool powerSaveMode = true;
    ValueNotifier<bool> playingLyricCenter{true};
    ValueNotifier<bool> showSettingIcon{false};

    static ThemeSettings fromJson(const Json &json);
    Json toJson() const;
    // Compares the notifier members as well, so it needs == on ValueNotifier and on the type
    // inside; a member type without == would make this operator deleted.
    bool operator==(const ThemeSettings &) const = default;
};

struct PersonalizationSettings
{
    static constexpr const char *key = "personalization";
    bool autoOpenPlayingPage = true;
    bool autoKeepScreenOn = true;
    bool allowPlayWithOtherApps = false;
    bool showHomeSuggestion = false;
    HomeSuggestionType homeSuggestionType = HomeSuggestionType::song;
    bool artistGrid = false;
    bool showTitleInControlBar = false;
    bool doubleClickToPlay = false;
    ValueNotifier<qint64> rewindSeconds{15};
    bool rememberLongAudioSpeed = false;
    bool tvMode = false;
    bool musicRoamingMode = false;

    static PersonalizationSettings fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const PersonalizationSettings &) const = default;
};

struct CustomApiSettings
{
    static constexpr const char *key = "custom_api";
    // `authentication` and `translationAppKey` are secrets: the stored form keeps their keys
    // with empty values and the values go to the keychain.
    std::optional<QString> authentication;
    bool preferServerApi = true;
    std::optional<QString> lyricUrl;
    std::optional<QString> lyricConfirmUrl;
    std::optional<QString> coverUrl;
    bool requestAlbumCover = true;
    bool requestArtistImage = true;
    std::optional<QString> songDetailUrl;
    std::optional<QString> songDetailPathRegex;
    TranslationType translationType = TranslationType::none;
    std::optional<QString> translationAppId;
    // An object read from the stored form alone lacks this key and `authentication`; both have to
    // be filled in from the keychain before they can be used.
    std::optional<QString> translationAppKey;
    std::optional<QString> googleTranslateBaseUrl;
    TargetLanguage targetLanguage = TargetLanguage::enUs;

    static CustomApiSettings fromJson(const Json &json);
    Json toJson() const;
    // Unlike fromJson this can yield no settings at all, so the caller has to test the result
    // before replacing its current group with it.
    static std::optional<CustomApiSettings> fromTransferPayload(const QString &payload);
    bool operator==(const CustomApiSettings &) const = default;
};

struct DesktopSettings
{
    static constexpr const char *key = "desktop_settings";
    // Order and repeats count in operator==: the same actions listed in another order make two
    // groups unequal.
    std::vector<HotKeyAction> systemHotkeyActions; // by name

    static DesktopSettings fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const DesktopSettings &) const = default;
};
