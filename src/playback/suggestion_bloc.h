#pragma once

#include "core/bloc/bloc.h"
#include "core/event_bus/app_event_bus.h"
#include "core/util/current_instance.h"
#include "playback/audio_info.h"
#include "playback/play_queue.h"
#include "service/model/song_record.h"

#include <QCoroTask>
#include <QList>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

class AppSettings;
class MusicService;
class MusicServiceHub;
class PlayerManager;

struct LoadSuggestionEvent
{
    bool tryRoaming = false;
    bool isRadio = false;
    QString toString() const;
};
struct UpdateSuggestionEvent
{
    QList<SongRecord> hotSongs;
    QList<SongRecord> similarSongs;
    QString toString() const;
};
using SuggestionEvent = std::variant<LoadSuggestionEvent, UpdateSuggestionEvent>;

// Song lists compare by what a view shows of each song: the row, its star and its rating, so a
// song starred or rated elsewhere makes a new state.
bool sameSuggestedSongs(const QList<SongRecord> &a, const QList<SongRecord> &b);

struct SuggestionFields
{
    bool loading = false;
    QList<SongRecord> hotSongs;
    QList<SongRecord> similarSongs;
};
struct SuggestionInitial : SuggestionFields
{
    bool operator==(const SuggestionInitial &o) const
    {
        return sameSuggestedSongs(hotSongs, o.hotSongs)
            && sameSuggestedSongs(similarSongs, o.similarSongs);
    }
};
struct SuggestionLoading : SuggestionFields
{
    bool operator==(const SuggestionLoading &o) const
    {
        return sameSuggestedSongs(hotSongs, o.hotSongs)
            && sameSuggestedSongs(similarSongs, o.similarSongs);
    }
};
struct SuggestionLoaded : SuggestionFields
{
    bool operator==(const SuggestionLoaded &o) const
    {
        return sameSuggestedSongs(hotSongs, o.hotSongs)
            && sameSuggestedSongs(similarSongs, o.similarSongs);
    }
};
using SuggestionState = std::variant<SuggestionInitial, SuggestionLoading, SuggestionLoaded>;

const SuggestionFields &suggestionFields(const SuggestionState &state);

// The chance that music roaming puts a similar song into the queue: 0 at first, 0.2 more after
// every miss (never above 1), 0 again after a hit.
class RoamingChance
{
public:
    static constexpr double maximum = 1.0;
    static constexpr double step = 0.2;

    double value() const { return m_value; }
    // True when `draw` (in [0, 1)) lies below the chance.
    bool succeeds(double draw) const { return draw < std::clamp(m_value, 0.0, 1.0); }
    void miss()
    {
        if (m_value + step <= maximum)
            m_value += step;
    }
    void reset() { m_value = 0; }

private:
    double m_value = 0;
};

// The similar songs the server proposes for the song that plays and its artist's best-rated
// songs; and music roaming: while favourite songs play shuffled, now and then one of the
// similar songs goes into the queue right after the current one. Follows the player by itself.
class SuggestionBloc : public Bloc<SuggestionEvent, SuggestionState>
{
public:
    // What the machine needs of the app; tests give their own.
    struct Environment
    {
        std::function<std::optional<AudioInfo>()> currentItem;
        std::function<std::optional<PlayQueue>()> currentQueue;
        std::function<std::shared_ptr<MusicService>()> currentService;
        // The similar songs of an item, stored; the hot songs of its artists.
        std::function<QCoro::Task<QList<SongRecord>>(std::shared_ptr<MusicService>, AudioInfo)>
            similarSongs;
        std::function<QCoro::Task<QList<SongRecord>>(std::shared_ptr<MusicService>, AudioInfo)>
            hotSongs;
        std::function<QCoro::Task<void>(SongRecord)> addRoamingSong;
        std::function<bool()> roamingMode;
        // A draw in [0, 1) and a shuffle of the candidates.
        std::function<double()> random;
        std::function<void(QList<SongRecord> &)> shuffle;
    };
    // The app's: the player manager's item and queue, the hub's current service, the store and
    // the roaming mode of `settings`; `hub` and `settings` outlive the bloc.
    static Environment environmentOf(
        PlayerManager *player, const MusicServiceHub &hub, const AppSettings &settings);

    explicit SuggestionBloc(Environment environment, QObject *parent = nullptr);
    // Follows the player: its current item and the queue's moves to the next song.
    void attach(PlayerManager *player);
    void close();

    static SuggestionBloc *&currentSlot();

    const RoamingChance &roamingChance() const { return m_chance; }
    // The load started last (tests wait for it).
    QCoro::Task<void> *pendingLoad() { return m_load ? &*m_load : nullptr; }

    // The player's notices (also called by `attach`'s connections).
    void itemChanged(const std::optional<AudioInfo> &item);
    void skippedNext() { m_skipNextSeen = true; }
    void songsChanged(const std::optional<QList<SongRecord>> &songs);

protected:
    void onEvent(const SuggestionEvent &event) override;

private:
    QCoro::Task<void> load(LoadSuggestionEvent event);
    QCoro::Task<void> roam(QList<SongRecord> similar);

    Environment m_env;
    std::optional<AudioInfo> m_currentItem;
    bool m_skipNextSeen = false;
    RoamingChance m_chance;
    QList<QMetaObject::Connection> m_connections;
    EventSubscription m_songsChanged;
    std::optional<QCoro::Task<void>> m_load;
};

// The app's instance while its owner has it registered, else null.
SuggestionBloc *suggestionBloc();
