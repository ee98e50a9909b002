/*
 * Drives a small counter through Bloc to pin down its contract: add() queues, a later turn handles
 * the events in order, and a state equal to the current one is swallowed. The counter notes each
 * handled event itself, so handling can be checked apart from emitting. The last two tests read
 * the log lines written per event.
 */
#include "core/bloc/bloc.h"

#include "support/event_loop.h"
#include "support/log_capture.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

struct Add
{
    int amount;
    QString toString() const { return QStringLiteral("Add { amount: %1 }").arg(amount); }
};
struct Reset
{
    QString toString() const { return QStringLiteral("Reset"); }
};
using CounterEvent = std::variant<Add, Reset>;

struct CounterState
{
    int value = 0;
    // Equality by value is what makes two states with the same count one state to the bloc.
    bool operator==(const CounterState &) const = default;
};

class CounterBloc : public Bloc<CounterEvent, CounterState>
{
public:
    CounterBloc()
        : Bloc(QStringLiteral("CounterBloc"), CounterState{})
    {
    }
    // The amounts in handling order, with 0 standing for a Reset.
    QList<int> handled;

protected:
    void onEvent(const CounterEvent &event) override
    {
        if (const auto *add = std::get_if<Add>(&event)) {
            handled << add->amount;
            emitState(CounterState{state().value + add->amount});
        } else {
            handled << 0;
            emitState(CounterState{0});
        }
    }
};

TEST(Bloc, HandlesEventsInOrderInALaterTurn)
{
    CounterBloc bloc;
    bloc.add(Add{1});
    bloc.add(Add{2});
    bloc.add(Reset{});
    bloc.add(Add{5});
    EXPECT_TRUE(bloc.handled.isEmpty());
    settle();
    EXPECT_EQ(bloc.handled, QList<int>({1, 2, 0, 5}));
    EXPECT_EQ(bloc.state().value, 5);
}

TEST(Bloc, EqualStatesAreNotEmittedAgain)
{
    CounterBloc bloc;
    QObject ctx;
    QList<int> seen;
    bloc.listen(&ctx, [&](const CounterState &s) { seen << s.value; });
    bloc.add(Add{0}); // equal to the initial state
    bloc.add(Add{3});
    bloc.add(Add{0});
    bloc.add(Reset{});
    bloc.add(Reset{});
    settle();
    // From 0: Add 0 stays 0, Add 3 gives 3, Add 0 stays 3, Reset gives 0, the second Reset stays
    // 0. Two changes remain.
    EXPECT_EQ(seen, QList<int>({3, 0}));
}

TEST(Bloc, LogsEachEventAtTraceUnderItsName)
{
    LogCapture log;
    CounterBloc bloc;
    bloc.add(Add{4});
    bloc.add(Reset{});
    settle();
    EXPECT_TRUE(log.lines().contains("  TRACE  [CounterBloc] Add { amount: 4 }"))
        << log.lines().join('\n').toStdString();
    EXPECT_TRUE(log.lines().contains("  TRACE  [CounterBloc] Reset"));
}

TEST(Bloc, TraceLinesNeverReachTheFileThreshold)
{
    // Trace ranks below info, so this capture must stay free of the event line.
    LogCapture log(LogLevel::info);
    CounterBloc bloc;
    bloc.add(Add{4});
    settle();
    EXPECT_FALSE(log.contains("CounterBloc"));
}

} // namespace
