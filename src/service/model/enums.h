/*
 * Closed enumerations paired with constexpr name tables, and templates that convert between a
 * value, its position and its name. An enumeration joins by specialising EnumTraits; the AppEnum
 * concept then admits it to the conversion templates without further code. The link is purely
 * positional: enumerator number i belongs to names[i], so list and table have to change together.
 * Nothing here holds mutable state, and the lookups back from a position or name return
 * std::optional, so callers have to handle input that matches no value.
 */
#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <string_view>
#include <type_traits>

// The app's closed sets of values. Many are stored in settings, server configurations and the
// download table, some by position and some by name, so the order of the values of every
// enumeration below is part of the stored format: append, never reorder.
//
// Each enumeration has an EnumTraits specialisation holding its type name and the names of its
// values in declaration order. Values whose natural name is a C++ keyword ("float", "auto",
// "delete") carry a trailing underscore in code; their stored and shown name has none.

template <typename E> struct EnumTraits;

// The primary EnumTraits has no definition, so an enumeration without a specialisation fails the
// requirement. Only names is tested: a specialisation lacking typeName passes here and fails to
// compile once enumText is used. The specialisation has to come before the first use of the
// concept with its enumeration.
template <typename E>
concept AppEnum = std::is_enum_v<E> && requires
{
    EnumTraits<E>::names;
};

// Counts the names, not the enumerators. The array size in each specialisation is written by hand,
// so a new value needs the enumerator, the name and a larger size. One name too many is a compile
// error, but raising 6 to 7 without a seventh name compiles and leaves an empty last name.
template <AppEnum E> constexpr int enumCount()
{
    return int(EnumTraits<E>::names.size());
}

// No range check, unlike the way back through enumFromPosition. The enumerators carry no explicit
// numbers, so they run from 0 in steps of 1; giving one its own number would break the match with
// names.
template <AppEnum E> constexpr int enumPosition(E value)
{
    return int(value);
}

// The value at a stored position; none outside the list (the reader of a stored group then
// fails and keeps its default).
template <AppEnum E> constexpr std::optional<E> enumFromPosition(qint64 position)
{
    // Compared in 64 bits before the cast to int, because 4294967297 narrowed first would become 1
    // and pass as a valid value. With the 6 server kinds, 5 gives plex, while 6 and -1 give none.
    if (position < 0 || position >= enumCount<E>())
        return std::nullopt;
    return E(int(position));
}

template <AppEnum E> QString enumName(E value)
{
    const int position = int(value);
    // After a cast an enum class can hold a number outside its list, and operator[] on the array
    // doesn't check its index. Such a value yields a null QString instead.
    if (position < 0 || position >= enumCount<E>())
        return QString();
    const std::string_view name = EnumTraits<E>::names[size_t(position)];
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

// The value with exactly this name (case matters); none for an unknown name.
template <AppEnum E> std::optional<E> enumFromName(QStringView name)
{
    const auto &names = EnumTraits<E>::names;
    // The first match wins, so a duplicate name in a table would make the later value unreachable
    // from text. For MusicServerType, "audioStation" stops at i = 4, while the label "Audio
    // Station" runs through to none.
    for (size_t i = 0; i < names.size(); ++i) {
        if (name == QLatin1StringView(names[i].data(), qsizetype(names[i].size())))
            return E(int(i));
    }
    return std::nullopt;
}

// Text form: the enumeration's name, "." and the value's name (MusicServerType.audioStation).
template <AppEnum E> QString enumText(E value)
{
    // The second part comes from enumName, so AppMenuType::delete_ gives "AppMenuType.delete". A
    // value outside the list leaves nothing after the dot.
    const std::string_view type = EnumTraits<E>::typeName;
    return QString::fromLatin1(type.data(), qsizetype(type.size())) + QLatin1Char('.')
        + enumName(value);
}

// Every value in declaration order.
template <AppEnum E> constexpr std::array<E, EnumTraits<E>::names.size()> enumValues()
{
    // The size is part of the return type, so the result is usable in constant expressions. The
    // casts rely on enumerators running from 0 without gaps: ListSortOrder gives asc from 0 and
    // desc from 1.
    std::array<E, EnumTraits<E>::names.size()> values{};
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = E(int(i));
    return values;
}

// Lets QHash and the record hashes take enumeration values directly.
template <AppEnum E> size_t qHash(E value, size_t seed) noexcept
{
    // The cast to int picks Qt's integer overload; passing the enumeration itself could lead back
    // into this template. Only the position is hashed, so values of different enumerations at the
    // same position hash alike under one seed.
    return ::qHash(int(value), seed);
}

// ---- Music-service model and server clients ----

enum class MusicServerType { subsonic, navidrome, jellyfin, emby, audioStation, plex };
// The index pairs value and name: audioStation is 4, and names[4] is "audioStation". These
// spellings serve lookup and text forms, while displayName holds separate labels. A new server
// kind therefore also needs a case in displayName and in maxRatingFor.
template <> struct EnumTraits<MusicServerType>
{
    static constexpr std::string_view typeName = "MusicServerType";
    static constexpr std::array<std::string_view, 6> names{
        "subsonic", "navidrome", "jellyfin", "emby", "audioStation", "plex"};
};

// Position is no measure of quality: higher stands at 4, after low at 3. Ranking by enumPosition
// would place it beyond low, so an order of quality needs its own mapping.
enum class AudioQuality { origin, high, standard, low, higher, unknown };
template <> struct EnumTraits<AudioQuality>
{
    static constexpr std::string_view typeName = "AudioQuality";
    static constexpr std::array<std::string_view, 6> names{
        "origin", "high", "standard", "low", "higher", "unknown"};
};

enum class AudioFormat { origin, mp3, aac, opus };
template <> struct EnumTraits<AudioFormat>
{
    static constexpr std::string_view typeName = "AudioFormat";
    static constexpr std::array<std::string_view, 4> names{"origin", "mp3", "aac", "opus"};
};

// Holds no direction, whereas SortType folds key and direction into one value. Positions don't
// carry over between the two: random is 0 here and 6 there.
enum class Sort {
    random,
    recentAdd,
    productionYear,
    recentPlay,
    oftenPlay,
    title,
    album,
    artist,
    rating,
    starTime,
    id,
    trackNumber
};
template <> struct EnumTraits<Sort>
{
    static constexpr std::string_view typeName = "Sort";
    static constexpr std::array<std::string_view, 12> names{"random", "recentAdd", "productionYear",
        "recentPlay", "oftenPlay", "title", "album", "artist", "rating", "starTime", "id",
        "trackNumber"};
};

enum class ListSortOrder { asc, desc };
template <> struct EnumTraits<ListSortOrder>
{
    static constexpr std::string_view typeName = "ListSortOrder";
    static constexpr std::array<std::string_view, 2> names{"asc", "desc"};
};

// Direction can't be computed from the position. random at 6 has none and ratingDesc at 17 has no
// ascending partner, so ascending values sit at even positions up to 4, at odd ones from 7 to 15,
// and at even ones again from 18.
enum class SortType {
    addTimeAsc,
    addTimeDesc,
    nameAsc,
    nameDesc,
    artistAsc,
    artistDesc,
    random,
    albumAsc,
    albumDesc,
    starTimeAsc,
    starTimeDesc,
    publishTimeAsc,
    publishTimeDesc,
    playTimeAsc,
    playTimeDesc,
    playCountAsc,
    playCountDesc,
    ratingDesc,
    idAsc,
    idDesc,
    trackAsc,
    trackDesc
};
template <> struct EnumTraits<SortType>
{
    static constexpr std::string_view typeName = "SortType";
    static constexpr std::array<std::string_view, 22> names{"addTimeAsc", "addTimeDesc", "nameAsc",
        "nameDesc", "artistAsc", "artistDesc", "random", "albumAsc", "albumDesc", "starTimeAsc",
        "starTimeDesc", "publishTimeAsc", "publishTimeDesc", "playTimeAsc", "playTimeDesc",
        "playCountAsc", "playCountDesc", "ratingDesc", "idAsc", "idDesc", "trackAsc", "trackDesc"};
};

// Not interchangeable with HomeSuggestionType by position: album is 0 here and 1 there, song is 3
// here and 0 there.
enum class CoverType { album, artist, playlist, song };
template <> struct EnumTraits<CoverType>
{
    static constexpr std::string_view typeName = "CoverType";
    static constexpr std::array<std::string_view, 4> names{"album", "artist", "playlist", "song"};
};

enum class PlayingSessionChangedReason {
    report,
    trackChange,
    pause,
    unpause,
    timeUpdate,
    playbackRateChange
};
template <> struct EnumTraits<PlayingSessionChangedReason>
{
    static constexpr std::string_view typeName = "PlayingSessionChangedReason";
    static constexpr std::array<std::string_view, 6> names{
        "report", "trackChange", "pause", "unpause", "timeUpdate", "playbackRateChange"};
};

enum class OpenSubsonicAbility { transcodeOffset, formPost, songLyrics };
template <> struct EnumTraits<OpenSubsonicAbility>
{
    static constexpr std::string_view typeName = "OpenSubsonicAbility";
    static constexpr std::array<std::string_view, 3> names{
        "transcodeOffset", "formPost", "songLyrics"};
};

// unknown sits at 3, in the middle, so it can't serve as an upper bound. Initialising with {}
// yields responseParseError, not unknown.
enum class MSExceptionType {
    responseParseError,
    serverError,
    invalidUsernameOrPassword,
    unknown,
    missingParameter,
    clientVersionTooLow,
    serverVersionTooLow,
    unsupportedAuthenticationMethod,
    insufficientPermissions,
    trialExpired,
    pleaseSelectPlexServer,
    notFound,
    twoFactorRequired
};
template <> struct EnumTraits<MSExceptionType>
{
    static constexpr std::string_view typeName = "MSExceptionType";
    static constexpr std::array<std::string_view, 13> names{"responseParseError", "serverError",
        "invalidUsernameOrPassword", "unknown", "missingParameter", "clientVersionTooLow",
        "serverVersionTooLow", "unsupportedAuthenticationMethod", "insufficientPermissions",
        "trialExpired", "pleaseSelectPlexServer", "notFound", "twoFactorRequired"};
};

enum class DataSourceType { none, server, custom };
template <> struct EnumTraits<DataSourceType>
{
    static constexpr std::string_view typeName = "DataSourceType";
    static constexpr std::array<std::string_view, 3> names{"none", "server", "custom"};
};

enum class TranslationType { none, google, baidu };
template <> struct EnumTraits<TranslationType>
{
    static constexpr std::string_view typeName = "TranslationType";
    static constexpr std::array<std::string_view, 3> names{"none", "google", "baidu"};
};

// Casting from AppLanguage by position goes wrong: its system, at 0, would become zhCn, and its
// own zhCn, at 2, lies outside this list.
enum class TargetLanguage { zhCn, enUs };
template <> struct EnumTraits<TargetLanguage>
{
    static constexpr std::string_view typeName = "TargetLanguage";
    static constexpr std::array<std::string_view, 2> names{"zhCn", "enUs"};
};

// The name shown for a server kind (login page, server list).
QString displayName(MusicServerType type);

// The rating scale of a server kind: 10 for Jellyfin, Emby and Plex, 5 for the others.
int maxRatingFor(MusicServerType type);

// ---- Other subsystems ----

enum class DownloadStatus { pending, downloading, paused, failed, completed };
template <> struct EnumTraits<DownloadStatus>
{
    static constexpr std::string_view typeName = "DownloadStatus";
    static constexpr std::array<std::string_view, 5> names{
        "pending", "downloading", "paused", "failed", "completed"};
};

// Some values differ only by a suffix: artist is 3 and artistName 17, album is 12 and albumName
// 15. enumFromName compares whole names and keeps them apart; matching by prefix would not.
enum class FilterType {
    keyword,
    favorite,
    stars,
    artist,
    decade,
    genre,
    folder,
    serverId,
    sectionId,
    fileType,
    multipleVersions,
    albumType,
    album,
    notPlayed,
    maxDuration,
    albumName,
    serverType,
    artistName
};
template <> struct EnumTraits<FilterType>
{
    static constexpr std::string_view typeName = "FilterType";
    static constexpr std::array<std::string_view, 18> names{"keyword", "favorite", "stars",
        "artist", "decade", "genre", "folder", "serverId", "sectionId", "fileType",
        "multipleVersions", "albumType", "album", "notPlayed", "maxDuration", "albumName",
        "serverType", "artistName"};
};

enum class AlbumType { track, live, compilation };
template <> struct EnumTraits<AlbumType>
{
    static constexpr std::string_view typeName = "AlbumType";
    static constexpr std::array<std::string_view, 3> names{"track", "live", "compilation"};
};

enum class PlaylistFileType { m3u8, txt };
template <> struct EnumTraits<PlaylistFileType>
{
    static constexpr std::string_view typeName = "PlaylistFileType";
    static constexpr std::array<std::string_view, 2> names{"m3u8", "txt"};
};

enum class PlayMode { all, shuffle, one };
template <> struct EnumTraits<PlayMode>
{
    static constexpr std::string_view typeName = "PlayMode";
    static constexpr std::array<std::string_view, 3> names{"all", "shuffle", "one"};
};

enum class PlayerType { local, dlna };
template <> struct EnumTraits<PlayerType>
{
    static constexpr std::string_view typeName = "PlayerType";
    static constexpr std::array<std::string_view, 2> names{"local", "dlna"};
};

enum class PlayerEventType {
    playing,
    trackCompleted,
    speed,
    duration,
    position,
    audioInfo,
    queue,
    skipNext,
    switchPlayer
};
template <> struct EnumTraits<PlayerEventType>
{
    static constexpr std::string_view typeName = "PlayerEventType";
    static constexpr std::array<std::string_view, 9> names{"playing", "trackCompleted", "speed",
        "duration", "position", "audioInfo", "queue", "skipNext", "switchPlayer"};
};

enum class ConnectingState { connected, disconnected };
template <> struct EnumTraits<ConnectingState>
{
    static constexpr std::string_view typeName = "ConnectingState";
    static constexpr std::array<std::string_view, 2> names{"connected", "disconnected"};
};

enum class MpvAudioFormat { u8, s16, s32, float_ };
// names[3] is "float", so that is the text to look up; enumFromName with "float_" gives none.
template <> struct EnumTraits<MpvAudioFormat>
{
    static constexpr std::string_view typeName = "MpvAudioFormat";
    static constexpr std::array<std::string_view, 4> names{"u8", "s16", "s32", "float"};
};

// The values ahead of pipewire hold its position at 8. If the seven between auto_ and pipewire
// were dropped, a stored 1 would read as pipewire and a stored 8 as none.
enum class MpvAudioOutDriver {
    auto_,
    audioTrack,
    openSLES,
    audioUnit,
    avFoundation,
    coreAudio,
    wasapi,
    openAL,
    // The drivers of this platform.
    pipewire,
    pulse,
    alsa
};
template <> struct EnumTraits<MpvAudioOutDriver>
{
    static constexpr std::string_view typeName = "MpvAudioOutDriver";
    static constexpr std::array<std::string_view, 11> names{"auto", "audioTrack", "openSLES",
        "audioUnit", "avFoundation", "coreAudio", "wasapi", "openAL", "pipewire", "pulse", "alsa"};
};

// Three-valued, so a cast to bool loses information: yes at 1 and weak at 2 both become true.
enum class MpvGaplessMode { no, yes, weak };
template <> struct EnumTraits<MpvGaplessMode>
{
    static constexpr std::string_view typeName = "MpvGaplessMode";
    static constexpr std::array<std::string_view, 3> names{"no", "yes", "weak"};
};

enum class NativeMediaType { video, audio, image };
template <> struct EnumTraits<NativeMediaType>
{
    static constexpr std::string_view typeName = "NativeMediaType";
    static constexpr std::array<std::string_view, 3> names{"video", "audio", "image"};
};

enum class NativePlaybackState { paused, playing, stopped, transitioning };
template <> struct EnumTraits<NativePlaybackState>
{
    static constexpr std::string_view typeName = "NativePlaybackState";
    static constexpr std::array<std::string_view, 4> names{
        "paused", "playing", "stopped", "transitioning"};
};

// none is an ordinary value at 0 and enumValues includes it, so a loop over real actions starts at
// position 1.
enum class HotKeyAction {
    none,
    playOrPause,
    next,
    previous,
    volumeUp,
    volumeDown,
    likeOrDislike,
    miniMode,
    popPage,
    pushPlayingPage,
    pushSearchPage,
    closeWindow
};
template <> struct EnumTraits<HotKeyAction>
{
    static constexpr std::string_view typeName = "HotKeyAction";
    static constexpr std::array<std::string_view, 12> names{"none", "playOrPause", "next",
        "previous", "volumeUp", "volumeDown", "likeOrDislike", "miniMode", "popPage",
        "pushPlayingPage", "pushSearchPage", "closeWindow"};
};

enum class DataAction { add, remove };
template <> struct EnumTraits<DataAction>
{
    static constexpr std::string_view typeName = "DataAction";
    static constexpr std::array<std::string_view, 2> names{"add", "remove"};
};

// The suffix is part of the name: "darkTheme" is found, "dark" is not. defaultTheme at 0 and
// systemTheme at 3 are separate values, so a test for one doesn't cover the other.
enum class ThemeType { defaultTheme, lightTheme, darkTheme, systemTheme };
template <> struct EnumTraits<ThemeType>
{
    static constexpr std::string_view typeName = "ThemeType";
    static constexpr std::array<std::string_view, 4> names{
        "defaultTheme", "lightTheme", "darkTheme", "systemTheme"};
};

enum class MusicControllerStyle { color, blur };
template <> struct EnumTraits<MusicControllerStyle>
{
    static constexpr std::string_view typeName = "MusicControllerStyle";
    static constexpr std::array<std::string_view, 2> names{"color", "blur"};
};

enum class AlbumCoverStyle { circle, square };
template <> struct EnumTraits<AlbumCoverStyle>
{
    static constexpr std::string_view typeName = "AlbumCoverStyle";
    static constexpr std::array<std::string_view, 2> names{"circle", "square"};
};

enum class HomeSuggestionType { song, album };
template <> struct EnumTraits<HomeSuggestionType>
{
    static constexpr std::string_view typeName = "HomeSuggestionType";
    static constexpr std::array<std::string_view, 2> names{"song", "album"};
};

enum class AppLanguage { system, en, zhCn, zhHant, es };
template <> struct EnumTraits<AppLanguage>
{
    static constexpr std::string_view typeName = "AppLanguage";
    static constexpr std::array<std::string_view, 5> names{"system", "en", "zhCn", "zhHant", "es"};
};

enum class FeedbackType { problem, suggestion, other };
template <> struct EnumTraits<FeedbackType>
{
    static constexpr std::string_view typeName = "FeedbackType";
    static constexpr std::array<std::string_view, 3> names{"problem", "suggestion", "other"};
};

enum class NowPlayingTab { recommend, songs, lyrics };
template <> struct EnumTraits<NowPlayingTab>
{
    static constexpr std::string_view typeName = "NowPlayingTab";
    static constexpr std::array<std::string_view, 3> names{"recommend", "songs", "lyrics"};
};

enum class BackgroundTaskType {
    connectServer,
    loadingData,
    loadingSong,
    loadingAlbum,
    loadingArtist,
    downloadAudio
};
template <> struct EnumTraits<BackgroundTaskType>
{
    static constexpr std::string_view typeName = "BackgroundTaskType";
    static constexpr std::array<std::string_view, 6> names{"connectServer", "loadingData",
        "loadingSong", "loadingAlbum", "loadingArtist", "downloadAudio"};
};

// More than a success flag: a test for "not fail" also lets through idle, loading, selectHost,
// selectPlexServer and otp. Success has to be tested by equality.
enum class CurrentLoginState { idle, loading, success, fail, selectHost, selectPlexServer, otp };
template <> struct EnumTraits<CurrentLoginState>
{
    static constexpr std::string_view typeName = "CurrentLoginState";
    static constexpr std::array<std::string_view, 7> names{
        "idle", "loading", "success", "fail", "selectHost", "selectPlexServer", "otp"};
};

enum class DataTransferState { idle, waiting, success, reject, unsupported, lowVersion };
template <> struct EnumTraits<DataTransferState>
{
    static constexpr std::string_view typeName = "DataTransferState";
    static constexpr std::array<std::string_view, 6> names{
        "idle", "waiting", "success", "reject", "unsupported", "lowVersion"};
};

// Initialising with {} starts as loading. success and empty are separate values, so code waiting
// for loading to end has to accept both.
enum class LoadingState { loading, success, empty };
template <> struct EnumTraits<LoadingState>
{
    static constexpr std::string_view typeName = "LoadingState";
    static constexpr std::array<std::string_view, 3> names{"loading", "success", "empty"};
};

// waitingForRef follows done, 3 after 2, so a comparison such as "at least done" would take in
// both.
enum class CancelState { idle, cancelling, done, waitingForRef };
template <> struct EnumTraits<CancelState>
{
    static constexpr std::string_view typeName = "CancelState";
    static constexpr std::array<std::string_view, 4> names{
        "idle", "cancelling", "done", "waitingForRef"};
};

enum class RouteChangedType { didPush, didPop, didRemove, didReplace };
template <> struct EnumTraits<RouteChangedType>
{
    static constexpr std::string_view typeName = "RouteChangedType";
    static constexpr std::array<std::string_view, 4> names{
        "didPush", "didPop", "didRemove", "didReplace"};
};

enum class AppMenuType {
    refresh,
    sort,
    rename,
    delete_,
    deleteAll,
    downloadAll,
    importPlaylist,
    exportPlaylist,
    removeFromSongList,
    removeMissingFiles,
    suggestionSize
};
template <> struct EnumTraits<AppMenuType>
{
    static constexpr std::string_view typeName = "AppMenuType";
    static constexpr std::array<std::string_view, 11> names{"refresh", "sort", "rename", "delete",
        "deleteAll", "downloadAll", "importPlaylist", "exportPlaylist", "removeFromSongList",
        "removeMissingFiles", "suggestionSize"};
};

enum class PlatformIcon {
    albumList,
    musicList,
    folder,
    people,
    person,
    radio,
    heart,
    star,
    tag,
    download,
    screen
};
// A name alone doesn't settle the enumeration: "folder" is 2 here and 6 in FilterType. The
// template argument of enumFromName decides which table is searched.
template <> struct EnumTraits<PlatformIcon>
{
    static constexpr std::string_view typeName = "PlatformIcon";
    static constexpr std::array<std::string_view, 11> names{"albumList", "musicList", "folder",
        "people", "person", "radio", "heart", "star", "tag", "download", "screen"};
};

enum class LeaveFocusScopeOption { keepFocus, leaveFocus };
template <> struct EnumTraits<LeaveFocusScopeOption>
{
    static constexpr std::string_view typeName = "LeaveFocusScopeOption";
    static constexpr std::array<std::string_view, 2> names{"keepFocus", "leaveFocus"};
};

// other is last only while there are two values. A further brand goes after it, at 2, so the last
// position can't stand for the catch-all.
enum class AndroidBrand { huawei, other };
template <> struct EnumTraits<AndroidBrand>
{
    static constexpr std::string_view typeName = "AndroidBrand";
    static constexpr std::array<std::string_view, 2> names{"huawei", "other"};
};
