/*
 * Calls the utility channel by name, as its host side would, and checks the kind of answer: a
 * value, no value or an error. The lyrics overlay's settings are tested apart from the channel, as
 * a conversion to and from a map.
 */
#include "shell/utility_channel.h"

#include "support/coro.h"

#include <gtest/gtest.h>

namespace {

// Takes its parameters by value, so the coroutine owns them while it is suspended.
QCoro::Task<QString> call(QString method, QVariantMap args)
{
    try {
        const QVariant answer
            = co_await MethodChannel::named(QString::fromLatin1(UtilityChannel::channelName))
                  .invoke(MethodChannel::Side::host, method, args);
        co_return answer.isValid() ? QStringLiteral("value") : QStringLiteral("no value");
    } catch (const MethodChannelError &e) {
        co_return QStringLiteral("error");
    }
}

TEST(UtilityChannel, ChecksArgumentsAndAnswersNoValue)
{
    UtilityChannel channel;
    struct Case
    {
        const char *method;
        QVariantMap args;
        const char *expected;
    };
    // A wrong type is an error and is not converted: size must be 10, not "10". An unknown method
    // is answered with no value instead of an error.
    const Case cases[] = {
        {"updateLyricsOverlayConfigEvent", {}, "no value"},
        {"findSongs", {{"size", 10}, {"keyword", "a"}}, "no value"},
        {"findSongs", {{"size", "10"}}, "error"},
        {"findAlbums", {{"artistId", 3}}, "error"},
        {"playMusic", {{"itemIds", QStringList{"1", "2"}}}, "no value"},
        {"homeWidgetAction", {{"argument", 5}}, "no value"},
        {"someNewMethod", {}, "no value"},
        {"getPlaybackStatus", {}, "no value"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(wait(call(QString::fromLatin1(c.method), c.args)), c.expected)
            << c.method;
}

TEST(UtilityChannel, OverlayConfigDefaultsAndRoundTrip)
{
    const LyricsOverlayConfig defaults = LyricsOverlayConfig::fromMap({});
    EXPECT_EQ(defaults, LyricsOverlayConfig{});
    EXPECT_EQ(defaults.color, -1);
    LyricsOverlayConfig c;
    c.x = 0.5;
    c.y = 40;
    c.currentLine = QStringLiteral("晨光");
    EXPECT_EQ(LyricsOverlayConfig::fromMap(c.toMap()), c);
    // A missing key takes its default, but a present key of the wrong type throws.
    EXPECT_THROW(LyricsOverlayConfig::fromMap({{"y", "top"}}), std::invalid_argument);
}

} // namespace
