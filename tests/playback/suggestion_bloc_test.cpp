/*
 * Tests how SuggestionBloc loads similar and hot songs for the current item and sometimes adds one
 * to the queue by roaming. The fixture supplies the environment as lambdas over its own fields, so
 * a test steers item, queue, service, answers and random draw by assigning to them, even after the
 * bloc exists. Requests and roamed songs are recorded in string lists. Creating a bloc already
 * runs a load for the current item, so whatever that load should see has to be set before make(),
 * and settle() has to finish one load before the next step.
 */
#include "playback/suggestion_bloc.h"

#include "playback/audio_queue_manager.h"
#include "service/music_service.h"
#include "support/coro.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace {

// The service the machine hands to its song sources; these answer from the test's lists.
class IdleService : public MusicService
{
public:
    IdleService()
        : MusicService(ServerConfig{}, MusicServiceClients{})
    {
    }
    MusicServerType serverType() const override { return MusicServerType::navidrome; }
    PingRequest pingRequest() const override { return {}; }
    QCoro::Task<bool> connect(std::optional<QString>) override { co_return true; }
};

// Gives the song two different keys, for example "x" and "navidrome_srv_x", so a lookup that mixes
// them up fails the tests.
SongRecord stored(const QString &itemId)
{
    SongRecord song;
    song.id = itemId;
    song.title = QStringLiteral("Song ") + itemId;
    song._id = QStringLiteral("navidrome_srv_") + itemId; // the row key differs from the item id
    return song;
}

AudioInfo queued(const QString &itemId)
{
    AudioInfo item = AudioInfo::fromSong(stored(itemId));
    // Guards the premise of the queue tests: a queued item's id is the row key, while itemId keeps
    // the server's id.
    EXPECT_EQ(item.id, QStringLiteral("navidrome_srv_") + itemId);
    return item;
}

class SuggestionBlocTest : public ::testing::Test
{
protected:
    // The lambdas capture the fixture, so the bloc must not outlive it. The load started by
    // creation is finished on return, and it has used the draw and lists set at that moment.
    std::unique_ptr<SuggestionBloc> make()
    {
        SuggestionBloc::Environment env;
        env.currentItem = [this] { return item; };
        env.currentQueue = [this] { return queue; };
        env.currentService = [this] { return service; };
        env.similarSongs = [this](std::shared_ptr<MusicService>,
                               AudioInfo asked) -> QCoro::Task<QList<SongRecord>> {
            // Recorded before the failure check, so a failing request still shows up in the calls.
            calls << QStringLiteral("similar(") + asked.itemId + u')';
            // Thrown inside a coroutine, the error travels in the task and surfaces where the bloc
            // awaits it, not at the call.
            if (failing)
                throw std::runtime_error("the server failed");
            QList<SongRecord> answer = similar;
            co_return answer;
        };
        env.hotSongs = [this](std::shared_ptr<MusicService>,
                           AudioInfo asked) -> QCoro::Task<QList<SongRecord>> {
            calls << QStringLiteral("hot(") + asked.artistIds + u')';
            QList<SongRecord> answer = hot;
            co_return answer;
        };
        env.addRoamingSong = [this](SongRecord song) -> QCoro::Task<void> {
            // Only notes the id and leaves the queue as it is, so the same song can be proposed
            // again on a later load.
            roamed << song.id;
            co_return;
        };
        env.roamingMode = [this] { return roaming; };
        env.random = [this] { return draw; };
        env.shuffle = [](QList<SongRecord> &) {}; // the order as given
        auto bloc = std::make_unique<SuggestionBloc>(std::move(env));
        settle(*bloc);
        return bloc;
    }
    static void settle(SuggestionBloc &bloc)
    {
        // Queued events run first, since a load may only begin once they are handled; a null task
        // then means there is nothing to wait for. The second round delivers what the finished
        // load posted.
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
        QCoro::Task<void> *load = bloc.pendingLoad();
        EXPECT_TRUE(spinUntil([load] { return !load || load->isReady(); }));
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
    }
    // The queue moves on to a song (with the skip-next notice) or the user picks it.
    void moveTo(SuggestionBloc &bloc, const QString &itemId, bool bySkip)
    {
        item = queued(itemId);
        // The skip notice has to come before the item change, as it marks that change as the queue
        // moving on by itself. Without it the move counts as the user's pick, which does not roam.
        if (bySkip)
            bloc.skippedNext();
        bloc.itemChanged(item);
        settle(bloc);
    }
    // Builds the queue that allows roaming: the favourites id together with shuffle mode. The
    // current item is left alone, so tests list "a" first to match the default.
    void favouritesShuffled(const QStringList &itemIds)
    {
        QList<AudioInfo> items;
        for (const QString &id : itemIds)
            items << queued(id);
        queue = PlayQueue::create(items, 0, QStringLiteral("starred_music"), PlayMode::shuffle);
    }

    std::optional<AudioInfo> item = queued(QStringLiteral("a"));
    std::optional<PlayQueue> queue;
    std::shared_ptr<MusicService> service = std::make_shared<IdleService>();
    QList<SongRecord> similar{stored(QStringLiteral("x")), stored(QStringLiteral("y"))};
    QList<SongRecord> hot{stored(QStringLiteral("h"))};
    bool roaming = true;
    bool failing = false;
    // Above the chances 0.2 to 0.8, so by default a draw misses until the chance reaches 1.
    double draw = 0.99;
    QStringList calls;
    QStringList roamed;
};

} // namespace

TEST_F(SuggestionBlocTest, TheChanceRisesByAFifthPerMissUpToOne)
{
    // Every proposed song is queued already: each load is a miss.
    favouritesShuffled(
        {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("x"), QStringLiteral("y")});
    const auto bloc = make();
    // Compared exactly, so the third value is what adding 0.2 three times gives in doubles. The
    // sixth miss shows the cap at 1.
    const double expected[] = {0.2, 0.4, 0.6000000000000001, 0.8, 1.0, 1.0};
    EXPECT_EQ(bloc->roamingChance().value(), 0.2) << "the load at creation may roam";
    const QString songs[] = {QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("b"),
        QStringLiteral("a"), QStringLiteral("b")};
    // The load at creation was miss 1, so miss 2 plays songs[0] and expects expected[1], 0.4.
    // Songs alternate so that every move is a real change of item.
    for (int miss = 2; miss <= 6; ++miss) {
        moveTo(*bloc, songs[miss - 2], true);
        EXPECT_EQ(bloc->roamingChance().value(), expected[miss - 1]) << miss << " misses";
    }
    EXPECT_TRUE(roamed.isEmpty());
}

TEST_F(SuggestionBlocTest, AHitInsertsTheFirstUnqueuedSimilarSongAndResetsTheChance)
{
    // "x" is queued under its row key; the item id alone would not find it.
    favouritesShuffled({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("x")});
    LogCapture log;
    const auto bloc = make(); // 0.2
    // Lowered only after creation, so the first load misses with 0.99 and leaves a chance for the
    // hit to reset. With "x" queued, "y" is the first candidate left.
    draw = 0.1;
    moveTo(*bloc, QStringLiteral("b"), true);
    EXPECT_EQ(roamed, QStringList{QStringLiteral("y")});
    EXPECT_EQ(bloc->roamingChance().value(), 0.0);
    EXPECT_TRUE(log.contains(QStringLiteral("音乐漫游: Song y")));
}

TEST_F(SuggestionBlocTest, RoamingNeedsTheModeFavouritesInShuffleAndAMoveOnByItself)
{
    struct Case
    {
        const char *name;
        bool roaming;
        const char *queueId;
        PlayMode mode;
        bool bySkip;
        bool roams;
    };
    const Case cases[] = {
        {"favourites shuffled, moved on", true, "starred_music", PlayMode::shuffle, true, true},
        {"picked by the user", true, "starred_music", PlayMode::shuffle, false, false},
        {"roaming off", false, "starred_music", PlayMode::shuffle, true, false},
        {"all songs", true, "all_music", PlayMode::shuffle, true, false},
        {"in order", true, "starred_music", PlayMode::all, true, false},
    };
    for (const Case &c : cases) {
        roamed.clear();
        roaming = c.roaming;
        item = queued(QStringLiteral("a"));
        queue = PlayQueue::create({queued(QStringLiteral("a")), queued(QStringLiteral("b"))}, 0,
            QString::fromLatin1(c.queueId), c.mode);
        const auto bloc = make();
        // Five misses bring the chance to 1, then the draw always succeeds.
        draw = 0.999;
        // Starting from "a", the moves go b, a, b and so on. Together with the load at creation,
        // six moves outlast the five misses, so an empty list means that roaming was barred, not
        // unlucky.
        for (int i = 0; i < 6; ++i)
            moveTo(*bloc, i % 2 ? QStringLiteral("a") : QStringLiteral("b"), c.bySkip);
        EXPECT_EQ(!roamed.isEmpty(), c.roams) << c.name;
    }
}

TEST_F(SuggestionBlocTest, ARadioStationAsksNothingAndTheListsFollowTheSong)
{
    item = queued(QStringLiteral("a"));
    // A direct URL makes the item a radio station, for which the bloc stays in its initial state.
    item->directUrl = QStringLiteral("http://radio.example/stream");
    const auto bloc = make();
    EXPECT_TRUE(std::holds_alternative<SuggestionInitial>(bloc->state()));
    EXPECT_TRUE(calls.isEmpty());

    moveTo(*bloc, QStringLiteral("b"), false);
    ASSERT_TRUE(std::holds_alternative<SuggestionLoaded>(bloc->state()));
    const SuggestionFields &fields = suggestionFields(bloc->state());
    EXPECT_EQ(fields.similarSongs.size(), 2);
    EXPECT_EQ(fields.hotSongs.size(), 1);
    // Similar songs are asked by item id and hot songs by artist ids, in that order. The exact
    // list also shows that the station added no request.
    EXPECT_EQ(calls,
        (QStringList{
            QStringLiteral("similar(b)"), QStringLiteral("hot(") + item->artistIds + u')'}));
}

TEST_F(SuggestionBlocTest, EveryLoadEndsWithoutTheLoadingFlag)
{
    struct Case
    {
        const char *name;
        bool hasService;
        bool empty;
        bool failing;
    };
    const Case cases[] = {
        {"no service", false, false, false},
        {"both lists empty", true, true, false},
        {"the server fails", true, false, true},
    };
    for (const Case &c : cases) {
        LogCapture log;
        // Assigned before make(), because the load at creation is the one under test.
        service = c.hasService ? std::make_shared<IdleService>() : nullptr;
        similar = c.empty ? QList<SongRecord>{} : QList<SongRecord>{stored(QStringLiteral("x"))};
        hot = c.empty ? QList<SongRecord>{} : QList<SongRecord>{stored(QStringLiteral("h"))};
        failing = c.failing;
        const auto bloc = make();
        EXPECT_TRUE(std::holds_alternative<SuggestionLoaded>(bloc->state())) << c.name;
        EXPECT_FALSE(suggestionFields(bloc->state()).loading) << c.name;
        if (c.failing) {
            EXPECT_TRUE(log.contains(QStringLiteral("the server failed")));
        }
    }
}

TEST_F(SuggestionBlocTest, ChangedSongsReplaceTheShownOnesOnly)
{
    const auto bloc = make();
    int states = 0;
    // Attached after the first load has settled, so only states caused by songsChanged() are
    // counted.
    bloc->listen(bloc.get(), [&states](const SuggestionState &) { ++states; });
    SongRecord elsewhere = stored(QStringLiteral("other"));
    bloc->songsChanged(QList<SongRecord>{elsewhere});
    // Neither a song that is not shown nor a call without a list may emit a state.
    bloc->songsChanged(std::nullopt);
    settle(*bloc);
    EXPECT_EQ(states, 0);

    SongRecord starred = stored(QStringLiteral("y"));
    starred.starred = QDateTime::currentDateTimeUtc();
    bloc->songsChanged(QList<SongRecord>{starred});
    settle(*bloc);
    EXPECT_EQ(states, 1);
    // "y" was second in the list and keeps that place; only its data is replaced.
    EXPECT_TRUE(suggestionFields(bloc->state()).similarSongs.at(1).starred);
}
