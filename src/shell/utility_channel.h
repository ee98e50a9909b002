#pragma once

#include "core/channel/method_channel.h"

// Where the lyrics overlay of an outside front end sits and how it looks.
struct LyricsOverlayConfig
{
    double x = 0.0;
    qint64 y = 0;
    double width = 0.1;
    bool locked = false;
    QString currentLine;
    QString nextLine;
    bool singleLine = false;
    qint64 color = -1; // ARGB 0xFFFFFFFF
    qint64 fontSize = 16;

    // Throws std::invalid_argument for a value of the wrong type.
    static LyricsOverlayConfig fromMap(const QVariantMap &map);
    QVariantMap toMap() const;
    bool operator==(const LyricsOverlayConfig &) const = default;
};

// The handler of the channel "cn.plovik.tn_utils", through which front ends outside the app
// (home-screen tiles, a lyrics overlay, library browsers) may send requests. No provider is
// attached in this app: every request has its arguments checked and is answered with no value;
// an argument of the wrong type fails the call.
class UtilityChannel
{
public:
    static constexpr const char *channelName = "cn.plovik.tn_utils";
    // Creating it installs the handler; destroying it removes the handler.
    UtilityChannel();
    ~UtilityChannel();
    UtilityChannel(const UtilityChannel &) = delete;
    UtilityChannel &operator=(const UtilityChannel &) = delete;

    QCoro::Task<QVariant> utilityChannel(QString method, QVariant argument);
};
