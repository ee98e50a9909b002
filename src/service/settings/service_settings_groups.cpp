/*
 * Ties the stored form of the settings groups to their members. Each group has a table, built on
 * first use, whose rows join a JSON key, a member and a rule that reads and writes it; the lines
 * near the end attach the tables to their groups. The rules defined here add to those of
 * settings_rule. The keys are the stored format, so renaming one cuts off what existing stores
 * hold under it. Two helpers, for the search history and for importing custom API settings, close
 * the file.
 */
#include "service/settings/service_settings_groups.h"

#include "core/settings/settings_fields.h"
#include "core/util/utils.h"

// Each group's fields, in their stored order. Enumerations are stored by position unless
// their rule says by name.
namespace {

using namespace settings_rule;

// Since a position is what gets stored, reordering an enumeration or inserting a value in its
// middle changes the meaning of existing stores. New values belong at the end.
template <AppEnum E> using Pos = Position<E, enumCount<E>()>;

// By name: a text that names no value (or anything missing) reads as the default.
template <AppEnum E> struct Name
{
    // Affects reading only: a stored "Abc" is looked up as "abc", while write puts out the
    // enumeration's own name unchanged.
    bool lowerCase = false;
    E read(const Json &o, const char *name, E current) const
    {
        std::optional<QString> text = jsonOptText(o, name);
        if (!text)
            return current;
        if (lowerCase)
            text = text->toLower();
        // An unknown name falls back to the value passed in, so one unreadable text does not fail
        // the whole group.
        return enumFromName<E>(*text).value_or(current);
    }
    Json write(E value) const { return jsonValue(enumName(value)); }
};

// A list of names; a text that names no value reads as `unknown`.
template <AppEnum E> struct NameList
{
    E unknown;
    std::vector<E> read(const Json &o, const char *name, const std::vector<E> &) const
    {
        // The list is rebuilt from the stored texts alone and the member's present value is
        // ignored. Unknown texts keep their place: of three names with an unknown one in the
        // middle, the result still has three entries, the second being `unknown`.
        std::vector<E> values;
        for (const QString &text : jsonTextList(o, name))
            values.push_back(enumFromName<E>(text).value_or(unknown));
        return values;
    }
    Json write(const std::vector<E> &values) const
    {
        Json list = Json::array();
        // Names instead of positions are stored, so reordering the enumeration does not disturb
        // these lists.
        for (E value : values)
            list.push_back(enumName(value).toStdString());
        return list;
    }
};

template <AppEnum E> struct StrictPos
{
    E read(const Json &o, const char *name, E current) const
    {
        // Position alone would let a missing field pass with a fallback. This check makes absence
        // an error, and Pos then does the actual reading, so both rules share one stored form.
        if (!jsonHas(o, name))
            throw SettingsReadError(
                QStringLiteral("required \"%1\" is missing").arg(QString::fromUtf8(name)));
        return Pos<E>{}.read(o, name, current);
    }
    Json write(E value) const { return storedPosition(value); }
};

// A JSON object kept as it is.
struct Object
{
    Json read(const Json &o, const char *name, const Json &current) const
    {
        // A stored object replaces the present one as a whole; the two are not merged key by key.
        // Without a stored one the present value stays.
        return jsonHas(o, name) ? jsonObjectOf(o.at(name), name) : current;
    }
    Json write(const Json &value) const { return value; }
};

// A local time written as "yyyy-MM-dd HH:mm:ss" text; required, and written as now when the
// record holds none.
struct StrictLocalTime
{
    std::optional<QDateTime> read(
        const Json &o, const char *name, const std::optional<QDateTime> &) const
    {
        // The member's present value is not used as a fallback, because the text is required.
        return parseLocalDateTime(jsonRequiredText(o, name));
    }
    Json write(const std::optional<QDateTime> &value) const
    {
        // Writing null for a missing time would produce a record that read above can't accept, so
        // the current time stands in. A group saved without a time therefore comes back with the
        // time of that save. The text carries neither a zone nor milliseconds, so it is exact only
        // to the second and means local time wherever it is read.
        return jsonValue(formatDate(value.value_or(QDateTime::currentDateTime())));
    }
};

// Keeps the tables short: the group and member types are deduced from the member pointer, so a row
// names just the key, the member and the rule.
template <typename G, typename M, typename R> SettingsField<G> f(const char *n, M G::*m, R r)
{
    return settingsField(n, m, r);
}

const SettingsFields<TransformSettings> &transformFields()
{
    using G = TransformSettings;
    // The table is a local static: built once, on the first call, and shared by reference for the
    // rest of the process. The other tables work the same way.
    static const SettingsFields<G> fields{
        f("allowMobileStream", &G::allowMobileStream, Bool{}),
        f("ngOnlineAudioQuality", &G::ngOnlineAudioQuality, Pos<AudioQuality>{}),
        f("wifiOnlineAudioQuality", &G::wifiOnlineAudioQuality, Pos<AudioQuality>{}),
        f("dlnaCompatibleMode", &G::dlnaCompatibleMode, Bool{}),
        f("transcodeFormats", &G::transcodeFormats, Pos<AudioFormat>{}),
        f("saveWhenStreaming", &G::saveWhenStreaming, Bool{}),
        f("autoDownloadSongTypes", &G::autoDownloadSongTypes, TextList{}),
        f("autoDownloadAudioQuality", &G::autoDownloadAudioQuality, Pos<AudioQuality>{}),
        f("downloadLimit", &G::downloadLimit, Int{}),
        f("lastDownloadAudioQuality", &G::lastDownloadAudioQuality, Pos<AudioQuality>{}),
        f("lastDownloadPath", &G::lastDownloadPath, OptText{}),
        f("songCachePath", &G::songCachePath, OptText{}),
    };
    return fields;
}

const SettingsFields<PlayModeSettings> &playModeFields()
{
    using G = PlayModeSettings;
    // A stored object lacking a list's mode reads it as shuffle (the default object holds all).
    const Pos<PlayMode> mode{PlayMode::shuffle};
    // The eight list modes share one rule, and so the same fallback; loopMode is a plain flag
    // outside it.
    static const SettingsFields<G> fields{
        f("loopMode", &G::loopMode, Bool{}),
        f("allSong", &G::allSong, mode),
        f("localSong", &G::localSong, mode),
        f("starredSong", &G::starredSong, mode),
        f("suggestSong", &G::suggestSong, mode),
        f("albumSong", &G::albumSong, mode),
        f("playlistSong", &G::playlistSong, mode),
        f("folderSong", &G::folderSong, mode),
        f("artistSong", &G::artistSong, mode),
    };
    return fields;
}

const SettingsFields<SortSettings> &sortFields()
{
    using G = SortSettings;
    // All nine orders are stored as positions in SortType. Loading goes through this table before
    // the 1→2 upgrade looks at albumSongSortType, so that step compares values and not raw
    // numbers.
    static const SettingsFields<G> fields{
        f("albumSortType", &G::albumSortType, Pos<SortType>{}),
        f("artistSortType", &G::artistSortType, Pos<SortType>{}),
        f("allSongSortType", &G::allSongSortType, Pos<SortType>{}),
        f("localSongSortType", &G::localSongSortType, Pos<SortType>{}),
        f("starredSongSortType", &G::starredSongSortType, Pos<SortType>{}),
        f("albumSongSortType", &G::albumSongSortType, Pos<SortType>{}),
        f("songListSongSortType", &G::songListSongSortType, Pos<SortType>{}),
        f("folderSortType", &G::folderSortType, Pos<SortType>{}),
        f("genreSortType", &G::genreSortType, Pos<SortType>{}),
    };
    return fields;
}

const SettingsFields<LibrarySettings> &libraryFields()
{
    using G = LibrarySettings;
    // apiType and lastScanTime are the strict rows: a record lacking either is rejected, not
    // filled with defaults. The host, login and password rows must stay readable, because
    // upgrade0to1 builds a server configuration from them; loadAll blanks the secret ones after
    // that.
    static const SettingsFields<G> fields{
        f("apiType", &G::apiType, StrictPos<MusicServerType>{}),
        f("serverType", &G::serverType, OptText{}),
        f("serverVersion", &G::serverVersion, OptText{}),
        f("synoConnectId", &G::synoConnectId, OptText{}),
        f("mainHost", &G::mainHost, OptText{}),
        f("bakHost", &G::bakHost, OptText{}),
        f("loginInfo", &G::loginInfo, Object{}),
        f("username", &G::username, OptText{}),
        f("password", &G::password, OptText{}),
        f("scanning", &G::scanning, Bool{}),
        f("songCount", &G::songCount, Int{}),
        f("lastScanTime", &G::lastScanTime, StrictLocalTime{}),
        f("searchHistory", &G::searchHistory, TextList{}),
    };
    return fields;
}

const SettingsFields<PlayerSettings> &playerFields()
{
    using G = PlayerSettings;
    // The three mpv choices are stored by name, unlike the enumerations in most other tables, so
    // their stored texts must remain valid names. The gapless mode passes true for lowerCase and
    // so also accepts text in capitals. The volumes and the long-audio speed use the lenient
    // number rule.
    static const SettingsFields<G> fields{
        f("enableLockLyric", &G::enableLockLyric, Bool{}),
        f("enableStatusBarLyric", &G::enableStatusBarLyric, Bool{}),
        f("enableSystemStatusBarLyric", &G::enableSystemStatusBarLyric, Bool{}),
        f("showAllSongList", &G::showAllSongList, Bool{}),
        f("privacyVersion", &G::privacyVersion, Int{}),
        f("stopWhenSongFinished", &G::stopWhenSongFinished, Bool{}),
        f("autoPlayOnStart", &G::autoPlayOnStart, Bool{}),
        f("macStatusBarWidth", &G::macStatusBarWidth, Int{}),
        f("longAudioMinDuration", &G::longAudioMinDuration, Int{}),
        f("excludeLongAudio", &G::excludeLongAudio, Bool{}),
        f("saveLongAudioProgress", &G::saveLongAudioProgress, Bool{}),
        f("longAudioSpeed", &G::longAudioSpeed, LenientReal{}),
        f("mpvAudioFormat", &G::mpvAudioFormat, Name<MpvAudioFormat>{}),
        f("mpvAudioOutDriver", &G::mpvAudioOutDriver, Name<MpvAudioOutDriver>{}),
        f("mpvGaplessMode", &G::mpvGaplessMode, Name<MpvGaplessMode>{true}),
        f("localVolume", &G::localVolume, LenientReal{}),
        f("dlnaVolume", &G::dlnaVolume, LenientReal{}),
        f("userTipsFlags", &G::userTipsFlags, TextList{}),
        f("volumeFadeInOut", &G::volumeFadeInOut, Bool{}),
    };
    return fields;
}

const SettingsFields<ThemeSettings> &themeFields()
{
    using G = ThemeSettings;
    // The colours are optional numbers, so "no colour chosen" stays distinct from every real
    // colour. The 2→3 upgrade relies on that when it resets playingLyricColor to none.
    static const SettingsFields<G> fields{
        f("themeType", &G::themeType, Pos<ThemeType>{}),
        f("transparentWindow", &G::transparentWindow, Bool{}),
        f("customBackground", &G::customBackground, OptText{}),
        f("customBackgroundBlur", &G::customBackgroundBlur, OptReal{}),
        f("primaryColor", &G::primaryColor, OptInt{}),
        f("ignoreEmptyLine", &G::ignoreEmptyLine, Bool{}),
        f("playingLyricColor", &G::playingLyricColor, OptInt{}),
        f("playingLyricTextSize", &G::playingLyricTextSize, Real{}),
        f("controllerStyle", &G::controllerStyle, Pos<MusicControllerStyle>{}),
        f("albumCoverStyle", &G::albumCoverStyle, Pos<AlbumCoverStyle>{}),
        f("musicControllerOffset", &G::musicControllerOffset, Int{}),
        f("powerSaveMode", &G::powerSaveMode, Bool{}),
        f("playingLyricCenter", &G::playingLyricCenter, Bool{}),
        f("showSettingIcon", &G::showSettingIcon, Bool{}),
    };
    return fields;
}

const SettingsFields<PersonalizationSettings> &personalizationFields()
{
    using G = PersonalizationSettings;
    // homeSuggestionType is the one enumeration in this group and is stored by position; the other
    // rows are flags and a number.
    static const SettingsFields<G> fields{
        f("autoOpenPlayingPage", &G::autoOpenPlayingPage, Bool{}),
        f("autoKeepScreenOn", &G::autoKeepScreenOn, Bool{}),
        f("allowPlayWithOtherApps", &G::allowPlayWithOtherApps, Bool{}),
        f("showHomeSuggestion", &G::showHomeSuggestion, Bool{}),
        f("homeSuggestionType", &G::homeSuggestionType, Pos<HomeSuggestionType>{}),
        f("artistGrid", &G::artistGrid, Bool{}),
        f("showTitleInControlBar", &G::showTitleInControlBar, Bool{}),
        f("doubleClickToPlay", &G::doubleClickToPlay, Bool{}),
        f("rewindSeconds", &G::rewindSeconds, Int{}),
        f("rememberLongAudioSpeed", &G::rememberLongAudioSpeed, Bool{}),
        f("tvMode", &G::tvMode, Bool{}),
        f("musicRoamingMode", &G::musicRoamingMode, Bool{}),
    };
    return fields;
}

const SettingsFields<CustomApiSettings> &customApiFields()
{
    using G = CustomApiSettings;
    // authentication and translationAppKey are secrets, yet this table writes them like other
    // text. Save this group through saveCustomApiSettings, which blanks them in a copy first;
    // passing the live object to saveGroup would put them into the file in the clear.
    static const SettingsFields<G> fields{
        f("authentication", &G::authentication, OptText{}),
        f("preferServerApi", &G::preferServerApi, Bool{}),
        f("lyricUrl", &G::lyricUrl, OptText{}),
        f("lyricConfirmUrl", &G::lyricConfirmUrl, OptText{}),
        f("coverUrl", &G::coverUrl, OptText{}),
        f("requestAlbumCover", &G::requestAlbumCover, Bool{}),
        f("requestArtistImage", &G::requestArtistImage, Bool{}),
        f("songDetailUrl", &G::songDetailUrl, OptText{}),
        f("songDetailPathRegex", &G::songDetailPathRegex, OptText{}),
        f("translationType", &G::translationType, Pos<TranslationType>{}),
        f("translationAppId", &G::translationAppId, OptText{}),
        f("translationAppKey", &G::translationAppKey, OptText{}),
        f("googleTranslateBaseUrl", &G::googleTranslateBaseUrl, OptText{}),
        // A stored object without a target language reads Simplified Chinese; the default
        // object holds English.
        f("targetLanguage", &G::targetLanguage, Pos<TargetLanguage>{TargetLanguage::zhCn}),
    };
    return fields;
}

const SettingsFields<DesktopSettings> &desktopFields()
{
    using G = DesktopSettings;
    // An action name that is no longer known turns into HotKeyAction::none in its place, so the
    // entries after it do not move up.
    static const SettingsFields<G> fields{
        f("systemHotkeyActions", &G::systemHotkeyActions,
            NameList<HotKeyAction>{HotKeyAction::none}),
    };
    return fields;
}

} // namespace

// A new group in this style needs its table above and a line here that joins the two.
TONVALE_SETTINGS_GROUP(TransformSettings, transformFields)
TONVALE_SETTINGS_GROUP(PlayModeSettings, playModeFields)
TONVALE_SETTINGS_GROUP(SortSettings, sortFields)
TONVALE_SETTINGS_GROUP(LibrarySettings, libraryFields)
TONVALE_SETTINGS_GROUP(PlayerSettings, playerFields)
TONVALE_SETTINGS_GROUP(ThemeSettings, themeFields)
TONVALE_SETTINGS_GROUP(PersonalizationSettings, personalizationFields)
TONVALE_SETTINGS_GROUP(CustomApiSettings, customApiFields)
TONVALE_SETTINGS_GROUP(DesktopSettings, desktopFields)

#undef TONVALE_SETTINGS_GROUP

void LibrarySettings::addToSearchHistory(const QString &keyword)
{
    // Removing the keyword first keeps the list free of duplicates and moves a repeated search to
    // the front: adding c to a, b, c gives c, a, b. The comparison is exact, so a different case
    // makes a separate entry.
    searchHistory.removeAll(keyword);
    searchHistory.prepend(keyword);
    // An eleventh entry pushes out the oldest, which is the last. The loop also trims a stored
    // list that is longer still.
    while (searchHistory.size() > 10)
        searchHistory.removeLast();
}

// Expects a JSON object that holds the settings under "customApi". Another shape gives none, while
// an exception from fromJson passes on to the caller. The result is only returned; the caller must
// assign and save it.
std::optional<CustomApiSettings> CustomApiSettings::fromTransferPayload(const QString &payload)
{
    const Json decoded = parseJsonText(payload);
    if (!decoded.is_object())
        return std::nullopt;
    const auto it = decoded.find("customApi");
    if (it == decoded.end() || !it->is_object())
        return std::nullopt;
    // Reads by the same table as the store, so a payload without a target language gets Simplified
    // Chinese here too.
    return fromJson(*it);
}
