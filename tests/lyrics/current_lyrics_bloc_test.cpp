#include "lyrics/current_lyrics_bloc.h"

#include "core/event_bus/app_event_bus.h"
#include "service/settings/app_settings.h"
#include "support/app_parts.h"
#include "support/event_loop.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// The playback side as the lines see it: a current item and the queue's next item.
class FakeLyricsSource : public CurrentLyricsSource
{
public:
    std::optional<CurrentLyricsItem> currentItem() const override { return item; }
    std::optional<NextLyricsItem> nextItem() const override { return next; }
    std::optional<CurrentLyricsItem> item;
    std::optional<NextLyricsItem> next;
};

// Lines at 1..6 s; the second has a translation, the third is empty once its word marks go.
const char *const kSixLines = "[00:01.00]one\n"
                              "[00:02.00]two\n"
                              "[00:02.00]二\n"
                              "[00:03.00]<00:03.00>\n"
                              "[00:04.00]four\n"
                              "[00:05.00]five\n"
                              "[00:06.00]six";

class CurrentLyricsBlocTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        busSubscription = appEventBus().on<LyricsLines>(
            &context, [this](const LyricsLines &lines) { bus << lines; });
    }
    SettingsParts parts;

    void publish(const QString &lrc, qint64 offset = 0)
    {
        source.item
            = CurrentLyricsItem{QStringLiteral("song-1"), splitLyricsTranslation(lrc), offset};
        bloc.itemPublished();
        settle();
    }
    // Feeds one position of the synthetic stream and lets the queued events and notices run.
    void at(qint64 ms)
    {
        bloc.onPosition(ms);
        settle();
    }
    const std::optional<LyricsLines> &shown() const { return bloc.lines(); }

    QObject context;
    FakeLyricsSource source;
    CurrentLyricsBloc bloc{&source, parts.settings(), appEventBus()};
    QList<LyricsLines> bus;
    EventSubscription busSubscription;
};

TEST_F(CurrentLyricsBlocTest, FollowsThePositionLineByLine)
{
    EXPECT_TRUE(std::holds_alternative<CurrentLyricsInitial>(bloc.state()));
    source.next = NextLyricsItem{QStringLiteral("Next"), {"A", "B"}, QStringLiteral("Alb")};
    AppSettings::instance().customContent.lyricEndingTips = QStringLiteral("{nTitle} - {nArtist}");
    publish(QString::fromUtf8(kSixLines));
    EXPECT_TRUE(std::holds_alternative<CurrentLyricsChanged>(bloc.state()));

    struct Step
    {
        qint64 position;
        std::optional<qint64> index; // none: no lines shown
        std::optional<QString> prev, current, ext, next;
    };
    const std::optional<QString> none;
    const Step steps[] = {
        {0, std::nullopt, none, none, none, none}, // position 0 shows nothing
        {500, 0, none, "one", none, "two"}, // before the first line: the first line
        {800, 0, none, "one", none, "two"}, // same line: nothing new
        {2100, 1, "one", "two", "二", "four"}, // the next line skips the empty one
        {3100, 2, "two", none, none, "four"}, // empty current line, neighbours still filled
        {4000, 3, "two", "four", none, "five"},
        {6500, 5, "five", "six", none, "(Next - A/B)"}, // the end line names the next item
        {99000, 5, "five", "six", none, "(Next - A/B)"},
    };
    int busCount = 0;
    std::optional<qint64> lastIndex;
    for (const Step &s : steps) {
        at(s.position);
        if (!s.index) {
            EXPECT_FALSE(shown()) << s.position;
            continue;
        }
        ASSERT_TRUE(shown()) << s.position;
        EXPECT_EQ(shown()->index, *s.index) << s.position;
        EXPECT_EQ(shown()->songId, "song-1");
        EXPECT_EQ(shown()->prevLine, s.prev) << s.position;
        EXPECT_EQ(shown()->currentLine, s.current) << s.position;
        EXPECT_EQ(shown()->currentExtLine, s.ext) << s.position;
        EXPECT_EQ(shown()->nextLine, s.next) << s.position;
        EXPECT_EQ(shown()->remainingLyrics.size(), 6 - *s.index);
        if (lastIndex != s.index)
            ++busCount;
        lastIndex = s.index;
    }
    // The bus hears each line once, as the state does (no notification offset).
    EXPECT_EQ(bus.size(), busCount);
    ASSERT_FALSE(bus.isEmpty());
    EXPECT_EQ(bus.last().index, 5);

    // Without a current item the lines go away.
    source.item.reset();
    at(7000);
    EXPECT_FALSE(shown());
    EXPECT_TRUE(std::holds_alternative<CurrentLyricsChanged>(bloc.state()));
}

TEST_F(CurrentLyricsBlocTest, TheEndLineTakesItsTemplateFromTheNextItem)
{
    struct Case
    {
        std::optional<QString> tips;
        std::optional<NextLyricsItem> next;
        const char *expected;
    };
    const Case cases[] = {
        {std::nullopt, NextLyricsItem{QStringLiteral("N"), {"A"}, QStringLiteral("B")}, "(End)"},
        {QStringLiteral("{nTitle}-{nArtist}"), std::nullopt, "(无-无)"}, // end of the queue
        {QStringLiteral("{nTitle}-{nArtist}-{nAlbum}"), NextLyricsItem{QStringLiteral("T"), {}, {}},
            "(T-无-无)"},
        {QStringLiteral("下一首 {nTitle} {nTitle} / {nAlbum}"),
            NextLyricsItem{QStringLiteral("T"), {"A"}, QStringLiteral("专辑")},
            "(下一首 T T / 专辑)"},
        {QStringLiteral("{ntitle}"), NextLyricsItem{QStringLiteral("T"), {}, {}},
            "({ntitle})"}, // placeholders match as written
    };
    for (const Case &c : cases) {
        AppSettings::instance().customContent.lyricEndingTips = c.tips;
        source.next = c.next;
        publish(QStringLiteral("[00:01.00]only"));
        at(1500);
        ASSERT_TRUE(shown());
        EXPECT_EQ(shown()->nextLine, QString::fromUtf8(c.expected));
    }
}

TEST_F(CurrentLyricsBlocTest, RepeatOneNamesTheSameSongAgain)
{
    // With repeat-one the queue's next item is the current song itself.
    AppSettings::instance().customContent.lyricEndingTips = QStringLiteral("{nTitle}");
    source.next = NextLyricsItem{QStringLiteral("Same Song"), {"A"}, {}};
    publish(QStringLiteral("[00:01.00]a\n[00:02.00]b"));
    at(2500);
    ASSERT_TRUE(shown());
    EXPECT_EQ(shown()->nextLine, "(Same Song)");
}

TEST_F(CurrentLyricsBlocTest, TranslationAsNextLineWhenPreferred)
{
    AppSettings::instance().gesture.preferTranslationLyricBar = true;
    publish(QString::fromUtf8(kSixLines));
    at(2100);
    ASSERT_TRUE(shown());
    EXPECT_EQ(shown()->nextLine, QString::fromUtf8("二"));
    at(4100); // no translation: the next line
    EXPECT_EQ(shown()->nextLine, "five");
}

TEST_F(CurrentLyricsBlocTest, ShortLyricsAreIgnoredWhenAsked)
{
    AppSettings::instance().lyrics.ignoreShortLyrics = true;
    struct Case
    {
        const char *lrc;
        bool followed;
    };
    const Case cases[] = {
        {"[00:01.00]a\n[00:02.00]b\n[00:03.00]c\n[00:04.00]d", false},
        {"[00:01.00]a\n[00:02.00]b\n[00:03.00]c\n[00:04.00]d\n[00:05.00]e", true},
    };
    for (const Case &c : cases) {
        bus.clear();
        publish(QString::fromUtf8(c.lrc));
        at(1500);
        at(3500);
        EXPECT_EQ(shown().has_value(), c.followed) << c.lrc;
        EXPECT_EQ(!bus.isEmpty(), c.followed) << c.lrc;
    }
}

TEST_F(CurrentLyricsBlocTest, TheModelIsBuiltOncePerPublication)
{
    // The lyric is not looked for yet: the first position caches an empty model.
    source.item = CurrentLyricsItem{QStringLiteral("song-1"), std::nullopt, 0};
    bloc.itemPublished();
    at(1500);
    EXPECT_FALSE(shown());
    // The split pair arrives, but without a publication the cached model stays.
    source.item->splitLyrics = splitLyricsTranslation(QStringLiteral("[00:01.00]a\n[00:02.00]b"));
    at(1600);
    EXPECT_FALSE(shown());
    // The second publication clears it and the lines appear.
    bloc.itemPublished();
    at(1700);
    ASSERT_TRUE(shown());
    EXPECT_EQ(shown()->currentLine, "a");
}

TEST_F(CurrentLyricsBlocTest, ARepublishedItemShowsItsLineAgain)
{
    // The queue publishes the same item again (resumed app, a stored lyric update): the state
    // is cleared, and the line that is still current comes back at the next position.
    publish(QStringLiteral("[00:01.00]a\n[00:02.00]b"));
    at(1500);
    ASSERT_TRUE(shown());
    bloc.itemPublished();
    settle();
    EXPECT_FALSE(shown());
    at(1600);
    ASSERT_TRUE(shown());
    EXPECT_EQ(shown()->currentLine, "a");
    EXPECT_EQ(bus.size(), 1); // the bus already has this line
}

TEST_F(CurrentLyricsBlocTest, OffsetShowsLinesEarlier)
{
    publish(QStringLiteral("[00:01.00]a\n[00:02.00]b\n[00:03.00]c"), 1000);
    at(1500); // read at 2.5 s
    ASSERT_TRUE(shown());
    EXPECT_EQ(shown()->currentLine, "b");
    // A position of 0 stays empty whatever the offset.
    publish(QStringLiteral("[00:00.00]a\n[00:02.00]b"), 5000);
    at(0);
    EXPECT_FALSE(shown());
}

TEST_F(CurrentLyricsBlocTest, NotificationsRunAheadAndGoOutOncePerLine)
{
    AppSettings::instance().lyrics.lyricsNotificationOffset = 0.5;
    publish(QStringLiteral("[00:01.00]a\n[00:02.00]b\n[00:03.00]c"));
    at(1600); // state: a; bus: b (2.1 s)
    ASSERT_TRUE(shown());
    EXPECT_EQ(shown()->currentLine, "a");
    ASSERT_EQ(bus.size(), 1);
    EXPECT_EQ(bus[0].currentLine, "b");
    const auto *changed = std::get_if<CurrentLyricsChanged>(&bloc.state());
    ASSERT_TRUE(changed && changed->notificationLines);
    EXPECT_EQ(changed->notificationLines->currentLine, "b");

    at(1700); // bus line unchanged: nothing new
    at(2100); // state: b; bus b again is not sent
    EXPECT_EQ(shown()->currentLine, "b");
    EXPECT_EQ(bus.size(), 1);
    at(2600); // bus: c
    ASSERT_EQ(bus.size(), 2);
    EXPECT_EQ(bus[1].currentLine, "c");
    at(3100); // state c; the bus line has the state's index: none
    EXPECT_EQ(shown()->currentLine, "c");
    EXPECT_EQ(bus.size(), 2);
}

TEST(LyricReaderModel, LineAtATime)
{
    const LyricReaderModel model(
        QStringLiteral("[00:01.00]a\n[00:02.00]b\n[00:02.00]b2\n[00:04.00]c"),
        QStringLiteral("[00:02.00]乙\n[00:09.00]stray"));
    ASSERT_EQ(model.lines().size(), 4);
    EXPECT_EQ(model.lines()[1].extText, QString::fromUtf8("乙"));
    EXPECT_EQ(model.lines()[1].end, 2000);
    struct Case
    {
        qint64 ms;
        qsizetype index;
    };
    const Case cases[]
        = {{-5, 0}, {0, 0}, {1000, 0}, {1999, 0}, {2000, 2}, {3999, 2}, {4000, 3}, {999999, 3}};
    for (const Case &c : cases)
        EXPECT_EQ(model.lineAt(c.ms), c.index) << c.ms;
    EXPECT_EQ(LyricReaderModel(QStringLiteral("plain text"), QString()).lineAt(5), -1);
}

} // namespace
