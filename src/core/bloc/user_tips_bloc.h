/*
 * Turns each tip event into the state of the same tip: the bloc starts in UserTipsState, and
 * onEvent answers an event by emitting EnterGenreTipsState or PlayQueueTipsState. The event and
 * state structs carry no data, so the alternative held by the variant is all that tells a view
 * which tip is meant.
 */
#pragma once

#include "core/bloc/bloc.h"

// Tells the views when a one-time tip is due.
struct PlayQueueUserTipsEvent
{
    QString toString() const { return QStringLiteral("PlayQueueUserTipsEvent"); }
};
struct EnterGenreUserTipsEvent
{
    QString toString() const { return QStringLiteral("EnterGenreUserTipsEvent"); }
};

struct UserTipsState
{
    QString toString() const { return QStringLiteral("UserTipsState"); }
    bool operator==(const UserTipsState &) const = default;
};
struct PlayQueueTipsState
{
    QString toString() const { return QStringLiteral("PlayQueueTipsState"); }
    bool operator==(const PlayQueueTipsState &) const = default;
};
struct EnterGenreTipsState
{
    QString toString() const { return QStringLiteral("EnterGenreTipsState"); }
    bool operator==(const EnterGenreTipsState &) const = default;
};

using UserTipsEvent = std::variant<PlayQueueUserTipsEvent, EnterGenreUserTipsEvent>;
using UserTipsBlocState = std::variant<UserTipsState, PlayQueueTipsState, EnterGenreTipsState>;

class UserTipsBloc : public Bloc<UserTipsEvent, UserTipsBlocState>
{
public:
    explicit UserTipsBloc(QObject *parent = nullptr)
        : Bloc(QStringLiteral("UserTipsBloc"), UserTipsState{}, parent)
    {
    }

protected:
    void onEvent(const UserTipsEvent &event) override
    {
        // The else branch stands for PlayQueueUserTipsEvent, the one other alternative; a third
        // type added to UserTipsEvent would land there too until it gets a branch of its own.
        if (std::holds_alternative<EnterGenreUserTipsEvent>(event))
            emitState(EnterGenreTipsState{});
        else
            emitState(PlayQueueTipsState{});
    }
};
