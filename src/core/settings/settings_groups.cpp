/*
 * Binds each settings record to an ordered list that pairs a JSON member name with a pointer to
 * the record's member and a rule for its type. Each list is a function-local static, built on the
 * first call and handed out by const reference afterwards, so callers share one unchanging copy.
 * The macro lines near the end join the records to their lists. The transfer-payload reader is a
 * separate path: it takes the network object out of a larger JSON text and passes it to that
 * record's own mapping.
 */
#include "core/settings/settings_groups.h"

#include "core/settings/settings_fields.h"

// Each group's fields, in their stored order.
namespace {

using namespace settings_rule;

// G and M are deduced from the member pointer, so a list entry names only the stored text, the
// member and the rule.
template <typename G, typename M, typename R> SettingsField<G> f(const char *n, M G::*m, R r)
{
    return settingsField(n, m, r);
}

const SettingsFields<GestureSettings> &gestureFields()
{
    using G = GestureSettings;
    // The first three members are ValueNotifier<bool> and the last two plain bool; both kinds can
    // share the Bool rule because M is deduced for each entry.
    static const SettingsFields<G> fields{
        f("doubleTapBarCover", &G::doubleTapBarCover, Bool{}),
        f("doubleTapBarLyric", &G::doubleTapBarLyric, Bool{}),
        f("doubleTapNowPlayingList", &G::doubleTapNowPlayingList, Bool{}),
        f("preferTranslationLyricBar", &G::preferTranslationLyricBar, Bool{}),
        f("enableMusicBarSlideUpGesture", &G::enableMusicBarSlideUpGesture, Bool{}),
    };
    return fields;
}

const SettingsFields<CustomContentSettings> &customContentFields()
{
    using G = CustomContentSettings;
    // The members are optional, so the record can tell an unset list from one that is set but has
    // no elements.
    static const SettingsFields<G> fields{
        f("lyricEndingTips", &G::lyricEndingTips, OptText{}),
        f("listEndingTips", &G::listEndingTips, OptText{}),
        f("hitokotoForList", &G::hitokotoForList, OptTextList{}),
    };
    return fields;
}

const SettingsFields<QuoteServiceSettings> &quoteServiceFields()
{
    using G = QuoteServiceSettings;
    static const SettingsFields<G> fields{
        f("endpoint", &G::endpoint, OptText{}),
    };
    return fields;
}

const SettingsFields<TranslationServiceSettings> &translationServiceFields()
{
    using G = TranslationServiceSettings;
    static const SettingsFields<G> fields{
        f("baiduEndpoint", &G::baiduEndpoint, OptText{}),
    };
    return fields;
}

const SettingsFields<DataFetchSettings> &dataFetchFields()
{
    using G = DataFetchSettings;
    static const SettingsFields<G> fields{
        f("incrementalSync", &G::incrementalSync, Bool{}),
        f("suggestionListId", &G::suggestionListId, Text{}),
        f("suggestionSize", &G::suggestionSize, Int{}),
        f("fetchIntervalOfSongList", &G::fetchIntervalOfSongList, Int{}),
        f("fetchIntervalOfSong", &G::fetchIntervalOfSong, Int{}),
        f("fetchIntervalOfAlbum", &G::fetchIntervalOfAlbum, Int{}),
        f("fetchIntervalOfArtist", &G::fetchIntervalOfArtist, Int{}),
        f("lastFetchTimeOfFavorite", &G::lastFetchTimeOfFavorite, OptEpochSeconds{}),
    };
    return fields;
}

const SettingsFields<ReplayGainSettings> &replayGainFields()
{
    using G = ReplayGainSettings;
    static const SettingsFields<G> fields{
        f("enable", &G::enable, Bool{}),
        f("preferAlbumGain", &G::preferAlbumGain, Bool{}),
        f("preAmplification", &G::preAmplification, Real{}),
    };
    return fields;
}

const SettingsFields<WindowFrameSettings> &windowFrameFields()
{
    using G = WindowFrameSettings;
    static const SettingsFields<G> fields{
        f("width", &G::width, OptReal{}),
        f("height", &G::height, OptReal{}),
    };
    return fields;
}

const SettingsFields<NetworkSettings> &networkFields()
{
    using G = NetworkSettings;
    // enableProxy has the StrictBool rule, unlike the plain booleans of the other lists, so keep
    // the difference when copying entries.
    static const SettingsFields<G> fields{
        f("enableProxy", &G::enableProxy, StrictBool{}),
        f("proxyAddress", &G::proxyAddress, OptText{}),
    };
    return fields;
}

const SettingsFields<OtherSettings> &otherFields()
{
    using G = OtherSettings;
    // debugMode is optional, so an unset flag stays distinct from false in the record; code that
    // needs a plain answer picks its own default.
    static const SettingsFields<G> fields{
        f("debugMode", &G::debugMode, OptBool{}),
        f("outputAudioTrack", &G::outputAudioTrack, Bool{}),
        f("language", &G::language, Text{}),
        f("agreePrivacyPolicy", &G::agreePrivacyPolicy, Bool{}),
    };
    return fields;
}

const SettingsFields<LyricsSettings> &lyricsFields()
{
    using G = LyricsSettings;
    // The 3 is the number of IosPipLyricsType values, so it has to grow with the enumeration.
    // Positions are what is stored (closed 0, singleLine 1, doubleLine 2), so a new value belongs
    // at the end: inserted earlier, it would change the meaning of texts already saved.
    static const SettingsFields<G> fields{
        f("ignoreShortLyrics", &G::ignoreShortLyrics, Bool{}),
        f("pipLyrics", &G::pipLyrics, LenientPosition<IosPipLyricsType, 3>{}),
        f("overlayLyrics", &G::overlayLyrics, Bool{}),
        f("overlayLyricsHeightOffset", &G::overlayLyricsHeightOffset, Int{}),
        f("lockOverlayLyrics", &G::lockOverlayLyrics, Bool{}),
        f("singleLineOverlayLyrics", &G::singleLineOverlayLyrics, Bool{}),
        f("overlayLyricsColor", &G::overlayLyricsColor, OptInt{}),
        f("overlayLyricsFontSize", &G::overlayLyricsFontSize, Int{}),
        f("overlayLyricsWidthPercent", &G::overlayLyricsWidthPercent, Real{}),
        f("overlayLyricsLeftPercent", &G::overlayLyricsLeftPercent, Real{}),
        f("lyricsNotificationOffset", &G::lyricsNotificationOffset, Real{}),
    };
    return fields;
}

} // namespace

// The list functions have internal linkage, so these lines must stay in this source file, below
// the lists. A new group needs both a list above and a line here.
TONVALE_SETTINGS_GROUP(GestureSettings, gestureFields)
TONVALE_SETTINGS_GROUP(CustomContentSettings, customContentFields)
TONVALE_SETTINGS_GROUP(QuoteServiceSettings, quoteServiceFields)
TONVALE_SETTINGS_GROUP(TranslationServiceSettings, translationServiceFields)
TONVALE_SETTINGS_GROUP(DataFetchSettings, dataFetchFields)
TONVALE_SETTINGS_GROUP(ReplayGainSettings, replayGainFields)
TONVALE_SETTINGS_GROUP(WindowFrameSettings, windowFrameFields)
TONVALE_SETTINGS_GROUP(NetworkSettings, networkFields)
TONVALE_SETTINGS_GROUP(OtherSettings, otherFields)
TONVALE_SETTINGS_GROUP(LyricsSettings, lyricsFields)

std::optional<NetworkSettings> NetworkSettings::fromTransferPayload(const QString &payload)
{
    // Text that is not valid JSON throws SettingsReadError here instead of giving none; the empty
    // result is kept for valid JSON without a usable network object, such as [] or
    // {"network":null}.
    const Json decoded = parseJsonText(payload);
    if (!decoded.is_object())
        return std::nullopt;
    const auto it = decoded.find("network");
    if (it == decoded.end() || !it->is_object())
        return std::nullopt;
    // Errors of the mapping reach the caller, so a present but malformed object is not mistaken
    // for an absent one.
    return fromJson(*it);
}

#undef TONVALE_SETTINGS_GROUP
