/*
 * Checks both directions of the macOS status bar's method channel within one process. A press is
 * invoked from the host side and must come out as a call on a recording controls object; the other
 * way, items and lyrics are pushed to a host handler that the test installs itself. The channel is
 * found by its name, so both ends meet without holding each other.
 */
#include "shell/mac_status_bar_channels.h"

#include "support/coro.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace {

class RecordingControls : public StatusBarControls
{
public:
    QStringList calls;
    void playOrPause() override { calls << "playOrPause"; }
    void next() override { calls << "next"; }
    void previous() override { calls << "previous"; }
    void toggleFavourite() override { calls << "toggleFavourite"; }
};

MethodChannel &statusBar()
{
    return MethodChannel::named(QString::fromLatin1(MacStatusBarChannels::channelName));
}

QCoro::Task<void> press(QString type)
{
    QVariantMap args; // no braced lists inside co_await on g++ 12
    args.insert(QStringLiteral("type"), type);
    co_await statusBar().invoke(MethodChannel::Side::host, QStringLiteral("playControl"), args);
}

TEST(MacStatusBarChannels, HostButtonPressesReachThePlaybackSide)
{
    LogCapture log;
    RecordingControls controls;
    MacStatusBarChannels channels(&controls);
    channels.registerStatusBarHandler();
    // Play and pause share one toggle, and so do love and unlove. The last type matches nothing
    // and only leaves a log line, so seven presses give six calls.
    for (const char *type : {"play", "pause", "next", "previous", "love", "unlove", "shuffle"})
        wait(press(QString::fromLatin1(type)));
    EXPECT_EQ(controls.calls,
        QStringList({"playOrPause", "playOrPause", "next", "previous", "toggleFavourite",
            "toggleFavourite"}));
    EXPECT_TRUE(log.contains("[MacStatusBarChannels] Unknown status bar button type: shuffle"));
}

TEST(MacStatusBarChannels, PushesCarryTheirArgumentsAndHostFailuresAreLogged)
{
    LogCapture log;
    QList<QPair<QString, QVariantMap>> received;
    statusBar().setHandler(
        MethodChannel::Side::host, [&](QString method, QVariantMap args) -> QCoro::Task<QVariant> {
            // Recorded before the throw, so the failing lyrics push still counts as the second
            // received call.
            received.append({method, args});
            if (method == QLatin1String("updateLyrics"))
                throw MethodChannelError(QStringLiteral("error"), QStringLiteral("no item"));
            co_return QVariant();
        });
    MacStatusBarChannels channels;
    wait(channels.showStatusItems(std::nullopt, 300.0));
    wait(channels.updateLyrics(QStringLiteral("line")));
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received[0].first, "showStatusItems");
    EXPECT_EQ(received[0].second.value("width").toDouble(), 300.0);
    EXPECT_FALSE(received[0].second.value("buttons").isValid()) << "a width push keeps the buttons";
    EXPECT_EQ(received[1].second.value("lyric").toString(), "line");
    EXPECT_TRUE(log.contains("[MacStatusBarChannels] Failed to update lyrics: no item"));
    // The handler captures the local list by reference, so it is taken off before that list goes
    // away.
    statusBar().setHandler(MethodChannel::Side::host, {});
}

} // namespace
