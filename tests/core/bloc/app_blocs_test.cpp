/*
 * Queues events on two blocs, lets the event loop run with settle(), and checks that a state equal
 * to the current one is not emitted twice in a row. The listeners are attached before the first
 * add(), and results are read after settle() because events are handled in a later turn.
 */
#include "core/bloc/app_bloc.h"
#include "core/bloc/user_tips_bloc.h"

#include "support/event_loop.h"
#include "support/log_capture.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

TEST(AppBloc, RestartWithTheSameServerEmitsOnce)
{
    LogCapture log(LogLevel::debug);
    AppBloc bloc;
    QObject ctx;
    QStringList seen;
    bloc.listen(&ctx,
        [&](const AppState &s) { seen << std::visit([](auto &v) { return v.toString(); }, s); });
    bloc.add(RestartAppEvent{true, true, QStringLiteral("s1")});
    // Yields a state equal to the current one, so nothing is emitted. The nullopt after it differs
    // from s1 and gives the second and last state seen.
    bloc.add(RestartAppEvent{true, true, QStringLiteral("s1")});
    bloc.add(RestartAppEvent{true, true, std::nullopt});
    bloc.add(RestartAppEvent{true, true, QStringLiteral("")}); // absent and empty are one id
    settle();
    EXPECT_EQ(seen,
        QStringList({"AppRestarted { autoGoHome: true, showToast: true, oldServerId: s1 }",
            "AppRestarted { autoGoHome: true, showToast: true, oldServerId: null }"}));
    EXPECT_TRUE(log.contains("  DEBUG 🐛 [AppBloc] RestartAppEvent { autoGoHome: true, showToast: "
                             "true, oldServerId: s1 }"))
        << "the app machine logs its events at debug, not trace";
}

TEST(UserTipsBloc, SecondTipInARowIsNotEmittedAgain)
{
    UserTipsBloc bloc;
    QObject ctx;
    int genreTips = 0;
    bloc.listen(&ctx, [&](const UserTipsBlocState &s) {
        genreTips += std::holds_alternative<EnterGenreTipsState>(s) ? 1 : 0;
    });
    bloc.add(EnterGenreUserTipsEvent{});
    bloc.add(EnterGenreUserTipsEvent{});
    settle();
    EXPECT_EQ(genreTips, 1);
    // Another tip in between changes the current state, so the same genre tip is news again and
    // the count goes from 1 to 2.
    bloc.add(PlayQueueUserTipsEvent{});
    bloc.add(EnterGenreUserTipsEvent{});
    settle();
    EXPECT_EQ(genreTips, 2);
}

} // namespace
