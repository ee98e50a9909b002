/*
 * Plays lists through PlayServiceBloc on a PlayerManager with fake outputs, and checks how queues
 * are built, how shuffle starts, when the mobile-data question is asked and how PlayQueueBloc
 * mirrors the queue. A play event is handled from the event loop: on a mobile network it waits for
 * the dialog's answer, and only then is a queue built and given to the manager. The tests
 * therefore pump events, answer the dialog by hand and spin until the queue appears.
 */
#include "playback/play_service_bloc.h"

#include "core/net/network_type.h"
#include "playback/mobile_data_prompt.h"
#include "player_manager_fixture.h"

#include <QSignalSpy>

namespace {

using namespace std::chrono_literals;

class PlayServiceBlocTest : public PlayerManagerFixture
{
protected:
    // The base class makes the manager and ready() initialises it before the bloc gets its
    // pointer; a manager that is not initialised refuses to play. Preferences are opened in the
    // test's own folder.
    void SetUp() override
    {
        PlayerManagerFixture::SetUp();
        parts.preferences->open(dir.filePath(QStringLiteral("preferences.json")));
        ready();
        bloc = std::make_unique<PlayServiceBloc>(manager.get(), &prompt,
            PlayServiceBloc::Options{[this] { ++loading; }, [this] { ++dismissedLoading; }});
    }
    void TearDown() override
    {
        // The network type is set through a free function and so is shared between tests; going
        // back to Wi-Fi keeps a mobile test from affecting the next one.
        onConnectivityChanged({NetworkType::wifi});
        QCoreApplication::processEvents();
        // A start may still be running and using the bloc and the manager, so it is awaited before
        // either is destroyed. A null pointer means that none is pending.
        if (QCoro::Task<void> *start = bloc->pendingStart())
            spinUntil([start] { return start->isReady(); });
        // The bloc holds a plain pointer to the manager, so it has to go before the base class
        // drops the manager.
        bloc.reset();
        PlayerManagerFixture::TearDown();
    }
    static SongRecord song(int n, std::chrono::seconds duration = 200s, bool missing = false)
    {
        SongRecord s = songRecord(n);
        s.duration = duration.count();
        s.missing = missing;
        return s;
    }
    static QString ids(const PlayQueue &queue) { return itemIds(queue.items); }
    // Fires the throttle first, because the guard left by an earlier start would drop this one.
    // Returning does not mean that the queue is in place: follow with started(), or with answer()
    // when the question was asked.
    void play(QList<SongRecord> songs, qsizetype index, PlayMode mode = PlayMode::all)
    {
        throttle->fire();
        bloc->add(PlayServicePlayEvent{std::move(songs),
            PageInfo{QStringLiteral("album"), {}, {}, QStringLiteral("al1")}, mode, index});
        QCoreApplication::processEvents();
    }
    // play() uses the page type album and the id al1, hence this queue id. A test that starts
    // twice has to put another queue in between, or the first start would already satisfy the
    // wait.
    bool started()
    {
        return spinUntil([this] {
            const auto &queue = manager->queueManager()->queue();
            return queue && queue->id == QStringLiteral("album=al1");
        });
    }

    // The question's dialog: each showing is kept, the test closes it.
    QList<std::shared_ptr<AsyncCompletion<QVariant>>> shown;
    MobileDataPrompt prompt{[this] {
        shown << AsyncCompletion<QVariant>::create();
        return shown.last();
    }};
    // Needs a dialog that has been shown, since last() requires a list that is not empty. The
    // event loop then runs so that the waiting start can go on.
    void answer(const QVariant &result)
    {
        shown.last()->complete(result);
        QCoreApplication::processEvents();
    }
    // Declared after prompt, whose address it is given, so that it is destroyed before prompt.
    std::unique_ptr<PlayServiceBloc> bloc;
    int loading = 0;
    int dismissedLoading = 0;
};

TEST_F(PlayServiceBlocTest, BuildingAQueueFromAList)
{
    struct Case
    {
        const char *name;
        QList<SongRecord> songs;
        qsizetype index;
        bool excludeLongAudio;
        const char *queued;
        const char *current;
    };
    // The index counts in the list as given, before songs are left out. With s1 missing, index 2
    // still means s2, which ends up second in the queue. In the duplicate row, index 2 is the
    // repeated s0, so the start moves to the s0 that is kept. Long audio is judged by the chosen
    // song: picking the 3-minute s0 drops the 20-minute s1 but keeps the 7-minute s2, while
    // picking s1 keeps all three.
    const Case cases[] = {
        {"a short song leaves long audio out", {song(0, 3min), song(1, 20min), song(2, 7min)}, 0,
            true, "s0,s2", "s0"},
        {"a chapter keeps the whole list", {song(0, 3min), song(1, 20min), song(2, 7min)}, 1, true,
            "s0,s1,s2", "s1"},
        {"long audio stays when that is off", {song(0, 3min), song(1, 20min)}, 0, false, "s0,s1",
            "s0"},
        {"one server song once", {song(0), song(1), song(0), song(2)}, 2, false, "s0,s1,s2", "s0"},
        {"missing songs are dropped", {song(0), song(1, 200s, true), song(2)}, 2, false, "s0,s2",
            "s2"},
        {"a dropped choice starts at the first", {song(0), song(1, 200s, true), song(2)}, 1, false,
            "s0,s2", "s0"},
        {"an index past the list starts at the first", {song(0), song(1), song(2)}, 9, false,
            "s0,s1,s2", "s0"},
        {"a negative index starts at the first", {song(0), song(1), song(2)}, -1, false, "s0,s1,s2",
            "s0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AppSettings::instance().player.excludeLongAudio = c.excludeLongAudio;
        const std::optional<PlayQueue> queue = wait(bloc->buildQueue(
            c.songs, c.index, PageInfo{}, PlayMode::all, QStringLiteral("album=al1")));
        ASSERT_TRUE(queue);
        EXPECT_EQ(ids(*queue), QString::fromLatin1(c.queued));
        EXPECT_EQ(queue->currentItem()->itemId, QString::fromLatin1(c.current));
        EXPECT_EQ(queue->id, QStringLiteral("album=al1"));
        for (const AudioInfo &item : queue->items) // the saved queue finds every song's row
            EXPECT_TRUE(wait(findLocalSongInfo(item.id))) << item.itemId.toStdString();
    }
    EXPECT_FALSE(wait(bloc->buildQueue({}, 0, PageInfo{}, PlayMode::all, QString())));
    // The counts cover every run above, the empty list included, so a path that shows the loading
    // state without ending it makes them differ.
    EXPECT_EQ(loading, dismissedLoading);
}

TEST_F(PlayServiceBlocTest, InShuffleTheChosenSongIsCurrentAndPlaysFirst)
{
    QList<SongRecord> songs;
    for (int i = 0; i < 10; ++i)
        songs << song(i);
    // One shuffle could put s5 in the right place by luck, so the check is repeated.
    for (int round = 0; round < 5; ++round) {
        const std::optional<PlayQueue> queue
            = wait(bloc->buildQueue(songs, 5, PageInfo{}, PlayMode::shuffle, QStringLiteral("q")));
        ASSERT_TRUE(queue);
        EXPECT_EQ(queue->items.size(), 10);
        EXPECT_EQ(queue->currentItem()->itemId, QStringLiteral("s5"));
    }
    // The fixture stores only s0 to s4; this makes sure that s5 to s9 have rows as well.
    wait(saveSongRecords(songs));
    play(songs, 5, PlayMode::shuffle);
    ASSERT_TRUE(started());
    EXPECT_EQ(manager->currentItem()->itemId, QStringLiteral("s5"));
    EXPECT_EQ(manager->currentIndex(), 0);
    EXPECT_EQ(manager->queueItems().first().itemId, QStringLiteral("s5"));
    // The views learn the queue's mode.
    EXPECT_TRUE(spinUntil([this] {
        return std::holds_alternative<PlayServiceQueueChanged>(bloc->state())
            && playServiceFields(bloc->state()).playMode == PlayMode::shuffle;
    }));
    EXPECT_FALSE(playServiceFields(bloc->state()).playing);
}

TEST_F(PlayServiceBlocTest, OnAMobileNetworkThePromptDecides)
{
    onConnectivityChanged({NetworkType::mobile});
    QSignalSpy asked(&prompt, &MobileDataPrompt::requested);

    play(songRecords(3), 0);
    ASSERT_EQ(asked.size(), 1);
    answer(MobileDataPrompt::nameOf(MobileDataPrompt::Choice::cancel));
    EXPECT_FALSE(manager->queueManager()->queue());
    // The question comes before the loading state, so a refused start has not raised it.
    EXPECT_EQ(loading, 0);

    play(songRecords(3), 0);
    ASSERT_EQ(asked.size(), 2);
    answer(QVariant()); // closed without a button
    EXPECT_FALSE(manager->queueManager()->queue());

    play(songRecords(3), 0);
    ASSERT_EQ(asked.size(), 3);
    answer(MobileDataPrompt::nameOf(MobileDataPrompt::Choice::liftThisTimeOnly));
    EXPECT_TRUE(started());
    // This choice lets one start through and leaves the setting alone, which is why the next play
    // asks again.
    EXPECT_FALSE(AppSettings::instance().transform.allowMobileStream);

    // Puts a queue with another id in place, so that started() reports the coming start and not
    // the one before.
    manager->queueManager()->setQueue(
        PlayQueue::create({}, std::nullopt, QStringLiteral("x"), PlayMode::all));
    play(songRecords(3), 1);
    ASSERT_EQ(asked.size(), 4); // asked again
    answer(MobileDataPrompt::nameOf(MobileDataPrompt::Choice::lift));
    EXPECT_TRUE(started());
    EXPECT_TRUE(AppSettings::instance().transform.allowMobileStream);
    // Reads the stored settings instead of the live object, so a change made in memory alone would
    // fail here.
    const auto stored = AppSettings::read<TransformSettings>(QStringLiteral("transform_settings"),
        [](const Json &json) { return TransformSettings::fromJson(json); });
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->allowMobileStream); // kept after a restart too

    manager->queueManager()->setQueue(
        PlayQueue::create({}, std::nullopt, QStringLiteral("x"), PlayMode::all));
    play(songRecords(3), 2);
    EXPECT_TRUE(started());
    EXPECT_EQ(asked.size(), 4); // not asked any more
}

TEST_F(PlayServiceBlocTest, WithNoDialogToAskOnTheAnswerIsNo)
{
    onConnectivityChanged({NetworkType::mobile});
    // An empty presenter leaves no way to ask. The start then ends within the event processing of
    // play(), so nothing is left pending.
    prompt.setPresenter({});
    play(songRecords(3), 0);
    EXPECT_FALSE(bloc->pendingStart());
    EXPECT_FALSE(manager->queueManager()->queue());
    // A presenter whose dialog cannot be shown answers the same way.
    prompt.setPresenter([] { return std::shared_ptr<AsyncCompletion<QVariant>>(); });
    EXPECT_FALSE(wait(prompt.ask()));
}

TEST_F(PlayServiceBlocTest, OffAMobileNetworkOrWithAnEmptyListNothingIsAsked)
{
    QSignalSpy asked(&prompt, &MobileDataPrompt::requested);
    // The network is mobile here, so it is the empty list alone that keeps the question away.
    onConnectivityChanged({NetworkType::mobile});
    play({}, 0);
    EXPECT_EQ(asked.size(), 0);
    EXPECT_FALSE(manager->queueManager()->queue());

    onConnectivityChanged({NetworkType::wifi});
    play(songRecords(3), 1);
    EXPECT_TRUE(started());
    EXPECT_EQ(asked.size(), 0);
    EXPECT_EQ(manager->currentItem()->itemId, QStringLiteral("s1"));
}

TEST_F(PlayServiceBlocTest, TheQueueBlocMirrorsTheQueueInPlayOrder)
{
    PlayQueueBloc queueBloc(manager.get());
    EXPECT_TRUE(std::holds_alternative<PlayQueueInitial>(queueBloc.state()));
    manager->queueManager()->setQueue(
        PlayQueue::create(audioItems(3), 0, QStringLiteral("q"), PlayMode::shuffle, {2, 0, 1}));
    // The bloc learns of the change through events, so its state is awaited. Order {2, 0, 1} over
    // s0, s1, s2 reads s2, s0, s1.
    EXPECT_TRUE(spinUntil([&queueBloc] { return !queueBloc.queue().isEmpty(); }));
    EXPECT_TRUE(std::holds_alternative<PlayQueueUpdated>(queueBloc.state()));
    EXPECT_EQ(itemIds(queueBloc.queue()), QStringLiteral("s2,s0,s1"));
    wait(manager->queueManager()->clear());
    EXPECT_TRUE(spinUntil([&queueBloc] { return queueBloc.queue().isEmpty(); }));
}

} // namespace
