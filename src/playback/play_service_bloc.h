#pragma once

#include "core/bloc/bloc.h"
#include "playback/page_info.h"
#include "playback/play_queue.h"
#include "service/model/song_record.h"

#include <QCoroTask>

#include <functional>
#include <optional>

class MobileDataPrompt;
class PlayerManager;

// Play a list of stored songs, starting at `index`.
struct PlayServicePlayEvent
{
    QList<SongRecord> songs;
    PageInfo pageInfo;
    PlayMode playMode = PlayMode::all;
    qsizetype index = 0;
    QString toString() const;
};
struct PlayServiceQueueChangeEvent
{
    PlayMode playMode = PlayMode::all;
    QString toString() const;
};

struct PlayServiceFields
{
    bool playing = false;
    PlayMode playMode = PlayMode::all;
    bool operator==(const PlayServiceFields &) const = default;
};
struct PlayServiceInitial : PlayServiceFields
{
    QString toString() const { return QStringLiteral("PlayServiceInitial"); }
    bool operator==(const PlayServiceInitial &) const = default;
};
struct PlayServiceQueueChanged : PlayServiceFields
{
    QString toString() const { return QStringLiteral("PlayServiceQueueChanged"); }
    bool operator==(const PlayServiceQueueChanged &) const = default;
};

using PlayServiceEvent = std::variant<PlayServicePlayEvent, PlayServiceQueueChangeEvent>;
using PlayServiceState = std::variant<PlayServiceInitial, PlayServiceQueueChanged>;

const PlayServiceFields &playServiceFields(const PlayServiceState &state);

// Turns a view's request to play a list into a play queue and starts it, asking first when
// the songs would stream over a mobile network that is not allowed; tells the views the
// queue's play mode.
class PlayServiceBloc : public Bloc<PlayServiceEvent, PlayServiceState>
{
public:
    struct Options
    {
        std::function<void()> showLoading;
        std::function<void()> dismissLoading;
    };

    PlayServiceBloc(PlayerManager *player, MobileDataPrompt *prompt, Options options = {},
        QObject *parent = nullptr);

    // The queue of a list: shuffled in mode shuffle (the chosen song kept), long audio left
    // out when a short song was chosen and that is set, each server song once, missing songs
    // dropped; every song gets its local row. None for an empty list. The current index is
    // the chosen song's place, 0 when it was dropped or the index lies outside the list, none
    // when no index was given (the whole list from its start). Every list that plays builds
    // its queue here.
    QCoro::Task<std::optional<PlayQueue>> buildQueue(QList<SongRecord> songs,
        std::optional<qsizetype> index, PageInfo pageInfo, PlayMode playMode, QString id);

    // The start that the last play event handed to the player manager (tests wait for it).
    QCoro::Task<void> *pendingStart() { return m_start ? &*m_start : nullptr; }

    // The app's one, while its owner has it registered (CurrentInstance).
    static PlayServiceBloc *&currentSlot();

protected:
    void onEvent(const PlayServiceEvent &event) override;

private:
    QCoro::Task<void> onPlay(PlayServicePlayEvent event);
    void showLoading();
    void dismissLoading();

    PlayerManager *m_player;
    MobileDataPrompt *m_prompt;
    Options m_options;
    std::optional<QCoro::Task<void>> m_play;
    std::optional<QCoro::Task<void>> m_start;
};

struct UpdatePlayQueueEvent
{
    QList<AudioInfo> queue;
    QString toString() const;
};
struct PlayQueueInitial
{
    QList<AudioInfo> queue;
    QString toString() const { return QStringLiteral("PlayQueueInitial"); }
    bool operator==(const PlayQueueInitial &) const = default;
};
struct PlayQueueUpdated
{
    QList<AudioInfo> queue;
    QString toString() const { return QStringLiteral("PlayQueueUpdated"); }
    bool operator==(const PlayQueueUpdated &) const = default;
};
using PlayQueueEvent = std::variant<UpdatePlayQueueEvent>;
using PlayQueueState = std::variant<PlayQueueInitial, PlayQueueUpdated>;

// The queue list in play order, for the queue panel.
class PlayQueueBloc : public Bloc<PlayQueueEvent, PlayQueueState>
{
public:
    explicit PlayQueueBloc(PlayerManager *player, QObject *parent = nullptr);
    const QList<AudioInfo> &queue() const;

    // The app's one, while its owner has it registered (CurrentInstance).
    static PlayQueueBloc *&currentSlot();

protected:
    void onEvent(const PlayQueueEvent &event) override;
};
