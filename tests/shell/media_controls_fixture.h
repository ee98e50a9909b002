#pragma once

#include "../playback/playback_store_fixture.h"
#include "playback/player_manager.h"
#include "service/settings/app_settings.h"
#include "shell/audio_handler.h"
#include "support/fake_audio_player.h"
#include "support/manual_clock.h"

#include <memory>

// A player manager on the fake back ends over a real library file (songs s0..s4), and the
// audio handler following it.
class MediaControlsTest : public PlaybackStoreTest
{
protected:
    void SetUp() override
    {
        PlaybackStoreTest::SetUp();
        AppSettings::instance().personalization.autoOpenPlayingPage = false;
        manager = std::make_unique<PlayerManager>(fakePlayerOptions(&local, &dlna));
        ASSERT_TRUE(wait(manager->init()));
        handler = std::make_unique<AudioHandler>(clock);
        handler->start(*manager);
    }
    void TearDown() override
    {
        settleRefresh();
        handler.reset();
        manager.reset();
        PlaybackStoreTest::TearDown();
    }
    void settleRefresh()
    {
        if (QCoro::Task<void> *refresh = manager->queueManager()->pendingRefresh())
            spinUntil([refresh] { return refresh->isReady(); });
    }
    // Starts a queue of the stored songs s0..s<count-1> at `current` and waits for its item.
    // The stored songs get `duration` first (the queue reloads its current item from the store).
    void playQueue(int count, qsizetype current, PlayMode mode = PlayMode::all,
        std::chrono::seconds duration = std::chrono::seconds(200))
    {
        QList<SongRecord> songs = songRecords(count);
        for (SongRecord &song : songs)
            song.duration = duration.count();
        wait(saveSongRecords(songs));
        QList<AudioInfo> items;
        for (const SongRecord &song : songs)
            items << AudioInfo::fromSong(song);
        wait(manager->playQueue(PlayQueue::create(items, current, QStringLiteral("q"), mode)));
        settleRefresh();
    }
    // The back end starts or stops sound, as the engine reports it.
    void setPlaying(bool playing)
    {
        local->setPlaying(playing);
        Q_EMIT local->playingChanged(playing);
    }

    ManualClock clock;
    std::unique_ptr<PlayerManager> manager;
    std::unique_ptr<AudioHandler> handler;
    FakeAudioPlayer *local = nullptr;
    FakeAudioPlayer *dlna = nullptr;
};
