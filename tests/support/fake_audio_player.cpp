/*
 * Turns each back-end command into a line of text in the call list, plus a change of member state
 * where later getters need it. QCoro tasks start at once, so a command has normally run to its end
 * when the call returns; only play and devices can stay suspended, on a gate the test holds.
 * fakePlayerOptions puts these players behind the player factory and gives the test plain pointers
 * to them.
 */
#include "support/fake_audio_player.h"

#include "support/manual_clock.h"

#include <stdexcept>

FakeAudioPlayer::FakeAudioPlayer(PlayerType type, AudioQueueManager *queue)
    : AudioPlayer(queue, false, type == PlayerType::dlna)
    , m_type(type)
{
    // A dlna fake starts with no devices until setDevices gives it some.
    if (type == PlayerType::local)
        m_devices = localOutputDevices();
}

QCoro::Task<void> FakeAudioPlayer::init()
{
    m_calls << QStringLiteral("init");
    co_return;
}

QCoro::Task<void> FakeAudioPlayer::play(bool restart)
{
    m_calls << (restart ? QStringLiteral("play(restart)") : QStringLiteral("play"));
    // The call is already recorded here, so a test can see a start that is still held. The gate
    // stays set: later plays await it too.
    if (m_playGate)
        co_await wait(m_playGate);
    // The hook still sees the play state from before this start.
    if (m_onPlay)
        m_onPlay();
    // The task carries the exception to whoever awaits it; m_playing keeps its earlier value.
    if (m_failOnPlay)
        throw std::runtime_error("output failed");
    m_playing = true;
    co_return;
}

QCoro::Task<void> FakeAudioPlayer::pause()
{
    m_calls << QStringLiteral("pause");
    m_playing = false;
    co_return;
}

QCoro::Task<void> FakeAudioPlayer::toggle()
{
    m_calls << QStringLiteral("toggle");
    m_playing = !m_playing;
    co_return;
}

QCoro::Task<void> FakeAudioPlayer::seek(std::chrono::milliseconds position)
{
    m_calls << QStringLiteral("seek(%1)").arg(position.count());
    m_position = position;
    co_return;
}

QCoro::Task<void> FakeAudioPlayer::stop()
{
    m_calls << QStringLiteral("stop");
    m_playing = false;
    co_return;
}

QCoro::Task<void> FakeAudioPlayer::setSpeed(double rate)
{
    m_calls << QStringLiteral("setSpeed(%1)").arg(rate);
    m_speed = rate;
    co_return;
}

QCoro::Task<void> FakeAudioPlayer::setVolume(double volume)
{
    m_calls << QStringLiteral("setVolume(%1)").arg(volume);
    co_return;
}

QCoro::Task<void> FakeAudioPlayer::fade(bool gradual)
{
    m_calls << (gradual ? QStringLiteral("fade(gradual)") : QStringLiteral("fade"));
    co_return;
}

QCoro::Task<void> FakeAudioPlayer::applyReplayGain(
    bool enable, bool preferAlbumGain, double preAmplification)
{
    // The flags print as numbers: (true, false, -6.5) gives "applyReplayGain(1,0,-6.5)".
    m_calls << QStringLiteral("applyReplayGain(%1,%2,%3)")
                   .arg(enable)
                   .arg(preferAlbumGain)
                   .arg(preAmplification);
    co_return;
}

QCoro::Task<void> FakeAudioPlayer::setProperty(QString name, QString value)
{
    m_calls << QStringLiteral("setProperty(%1=%2)").arg(name, value);
    co_return;
}

QCoro::Task<QList<OutputDevice>> FakeAudioPlayer::devices()
{
    m_calls << QStringLiteral("devices");
    // Emptying the member first makes the gate hold one search only: a second call made meanwhile
    // passes straight through. The list is read after the wait, so devices set during it are
    // returned.
    if (auto gate = std::exchange(m_devicesGate, {}))
        co_await wait(gate);
    // A member handed to co_return as it is would be moved out (QCoro 0.8 takes it as U&&).
    const QList<OutputDevice> devices = m_devices;
    co_return devices;
}

QCoro::Task<bool> FakeAudioPlayer::selectDevice(OutputDevice device)
{
    m_calls << QStringLiteral("selectDevice(%1)").arg(device.id);
    const bool answer = m_selectAnswer;
    co_return answer;
}

QCoro::Task<void> FakeAudioPlayer::stopForSwitch()
{
    m_calls << QStringLiteral("stopForSwitch");
    m_playing = false;
    co_return;
}

// The slots are written when the factory runs, so they must outlive it. They own nothing, and a
// second player of the same type replaces the pointer.
PlayerManager::Options fakePlayerOptions(FakeAudioPlayer **local, FakeAudioPlayer **dlna)
{
    PlayerManager::Options options;
    options.throttleTimer = std::make_unique<ManualTimer>();
    options.cleanUpTimer = std::make_unique<ManualTimer>();
    options.playerFactory = [local, dlna](PlayerType type, AudioQueueManager *queue, StopTimer *) {
        auto player = std::make_unique<FakeAudioPlayer>(type, queue);
        FakeAudioPlayer **slot = type == PlayerType::local ? local : dlna;
        if (slot)
            *slot = player.get();
        return player;
    };
    return options;
}
