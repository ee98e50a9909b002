#pragma once

#include "core/settings/settings_json.h"
#include "core/value_notifier.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// The settings groups of plain values. Each record: its key, a default object (the default
// member values), the from-JSON mapping (throws SettingsReadError) and the to-JSON mapping,
// which writes every member in the stored order, absent values as null.

struct GestureSettings
{
    static constexpr const char *key = "gesture_settings";
    ValueNotifier<bool> doubleTapBarCover{false};
    ValueNotifier<bool> doubleTapBarLyric{false};
    ValueNotifier<bool> doubleTapNowPlayingList{false};
    bool preferTranslationLyricBar = false;
    bool enableMusicBarSlideUpGesture = true;

    static GestureSettings fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const GestureSettings &) const = default;
};

struct CustomContentSettings
{
    static constexpr const char *key = "custom_content_settings";
    std::optional<QString> lyricEndingTips;
    std::optional<QString> listEndingTips;
    std::optional<QStringList> hitokotoForList;

    static CustomContentSettings fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const CustomContentSettings &) const = default;
};

// Where the quote of the day comes from (a sentence service answering as Hitokoto does); none
// is the public service. Asked only while the custom-content settings choose sentence types.
struct QuoteServiceSettings
{
    static constexpr const char *key = "quote_service_settings";
    std::optional<QString> endpoint;

    static QuoteServiceSettings fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const QuoteServiceSettings &) const = default;
};

// Where the Baidu translation API answers; none is Baidu's own address. Kept out of the
// custom API group, whose stored form stays as earlier versions wrote it.
struct TranslationServiceSettings
{
    static constexpr const char *key = "translation_service_settings";
    std::optional<QString> baiduEndpoint;

    static TranslationServiceSettings fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const TranslationServiceSettings &) const = default;
};

struct DataFetchSettings
{
    static constexpr const char *key = "data_fetch_settings";
    bool incrementalSync = true;
    QString suggestionListId;
    qint64 suggestionSize = 50;
    qint64 fetchIntervalOfSongList = 1;
    qint64 fetchIntervalOfSong = 1;
    qint64 fetchIntervalOfAlbum = 1;
    qint64 fetchIntervalOfArtist = 1;
    std::optional<QDateTime> lastFetchTimeOfFavorite; // whole seconds, local time

    static DataFetchSettings fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const DataFetchSettings &) const = default;
};

struct ReplayGainSettings
{
    static constexpr const char *key = "replay_gain_settings";
    bool enable = false;
    bool preferAlbumGain = true;
    double preAmplification = 0.0;

    static ReplayGainSettings fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const ReplayGainSettings &) const = default;
};

struct WindowFrameSettings
{
    static constexpr const char *key = "window_frame_settings";
    std::optional<double> width;
    std::optional<double> height;

    static WindowFrameSettings fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const WindowFrameSettings &) const = default;
};

struct NetworkSettings
{
    static constexpr const char *key = "network";
    bool enableProxy = false;
    std::optional<QString> proxyAddress; // host:port

    static NetworkSettings fromJson(const Json &json);
    Json toJson() const;
    // The network settings inside a device-transfer payload ("network"), or none.
    static std::optional<NetworkSettings> fromTransferPayload(const QString &payload);
    bool operator==(const NetworkSettings &) const = default;
};

struct OtherSettings
{
    static constexpr const char *key = "other";
    std::optional<bool> debugMode;
    bool outputAudioTrack = false;
    // Kept as stored: a text that names no language behaves as "system" but is written back
    // unchanged.
    QString language = QStringLiteral("system");
    bool agreePrivacyPolicy = false;

    static OtherSettings fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const OtherSettings &) const = default;
};

// Picture-in-picture lyrics; stored by position, read leniently (see LyricsSettings).
enum class IosPipLyricsType { closed, singleLine, doubleLine };

struct LyricsSettings
{
    static constexpr const char *key = "lyrics";
    bool ignoreShortLyrics = false;
    IosPipLyricsType pipLyrics = IosPipLyricsType::closed;
    bool overlayLyrics = false;
    qint64 overlayLyricsHeightOffset = 0;
    bool lockOverlayLyrics = false;
    bool singleLineOverlayLyrics = false;
    std::optional<qint64> overlayLyricsColor; // ARGB
    qint64 overlayLyricsFontSize = 16;
    double overlayLyricsWidthPercent = 0.1;
    double overlayLyricsLeftPercent = 0.1;
    double lyricsNotificationOffset = 0.0;

    static LyricsSettings fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const LyricsSettings &) const = default;
};
