/*
 * Builds a PlayerManager whose timers, outputs and notices are in the test's hands, on top of the
 * stored library. The manager owns the timer and the fake players, while the fixture keeps plain
 * pointers to drive them; these are good only as long as that manager lives. SetUp makes the
 * manager but does not initialise it: a test calls ready() for that, and the players are created
 * then.
 */
#pragma once

#include "playback/player_manager.h"
#include "playback_store_fixture.h"
#include "service/settings/app_settings.h"
#include "support/fake_audio_player.h"
#include "support/manual_clock.h"

// A player manager over fake outputs and a real library file with the songs s0..s4; its
// throttle is driven by hand.
class PlayerManagerFixture : public PlaybackStoreTest
{
protected:
    void SetUp() override
    {
        PlaybackStoreTest::SetUp();
        AppSettings::instance().personalization.autoOpenPlayingPage = false;
        makeManager();
    }
    void TearDown() override
    {
        dropManager();
        PlaybackStoreTest::TearDown();
    }
    void makeManager(std::function<QCoro::Task<void>(AudioQueueManager *)> restore = {})
    {
        PlayerManager::Options options;
        auto timer = std::make_unique<ManualTimer>();
        // The pointer is taken before the move, which leaves timer empty.
        throttle = timer.get();
        options.throttleTimer = std::move(timer);
        options.cleanUpTimer = std::make_unique<ManualTimer>();
        options.restoreQueue = std::move(restore);
        // Besides counting the players made, the factory records each one: the local type goes to
        // local, any other type to dlna.
        options.playerFactory = [this](PlayerType type, AudioQueueManager *queue, StopTimer *) {
            ++created;
            auto player = std::make_unique<FakeAudioPlayer>(type, queue);
            (type == PlayerType::local ? local : dlna) = player.get();
            return player;
        };
        options.showNotice = [this](const QString &text) { notices << text; };
        options.dismissLoading = [this] { ++dismissed; };
        manager = std::make_unique<PlayerManager>(std::move(options));
    }
    // Waits for the refresh of the current item still running, then drops the manager.
    void dropManager()
    {
        if (!manager)
            return;
        settleRefresh();
        manager.reset();
        // Both players belonged to the manager and are gone with it.
        local = dlna = nullptr;
    }
    void settleRefresh()
    {
        // Null when no refresh has been started, in which case there is nothing to wait for.
        if (QCoro::Task<void> *refresh = manager->queueManager()->pendingRefresh())
            spinUntil([refresh] { return refresh->isReady(); });
    }
    // A failed ASSERT returns from this helper only; the calling test goes on.
    void ready() { ASSERT_TRUE(wait(manager->init())); }
    // Two calls with the same arguments describe the same queue, which the manager answers by
    // toggling playback instead of starting again.
    PlayQueue queueOf(int count, qsizetype current, const QString &id = QStringLiteral("album=1"))
    {
        return PlayQueue::create(audioItems(count), current, id, PlayMode::all);
    }

    std::unique_ptr<PlayerManager> manager;
    ManualTimer *throttle = nullptr;
    FakeAudioPlayer *local = nullptr;
    FakeAudioPlayer *dlna = nullptr;
    int created = 0;
    int dismissed = 0;
    QStringList notices;
};
