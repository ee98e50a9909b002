/*
 * Lets a plain synchronous test drive coroutines and build server settings in one call. valueOf
 * rests on finish, which starts the task and spins until its outcome is done or the limit passes.
 * asBool turns a void task into one that both can carry, and credentialOf supplies the default
 * login of configOf.
 */
#pragma once

#include "core/util/time_source.h"
#include "service/config/music_server_settings.h"
#include "service/music_service.h"
#include "support/coro.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <memory>
#include <vector>

// Runs a coroutine to its end on the event loop.
template <typename T> std::shared_ptr<Outcome<T>> finish(QCoro::Task<T> task, int limitMs = 8000)
{
    auto outcome = start(std::move(task));
    spinUntil([&] { return outcome->done; }, limitMs);
    return outcome;
}

// An exception of the inner task leaves through the co_await, so true means it ended without one.
inline QCoro::Task<bool> asBool(QCoro::Task<void> task)
{
    co_await std::move(task);
    co_return true;
}

// The value of a coroutine that must succeed; a failure fails the test with its text.
template <typename T> T valueOf(QCoro::Task<T> task, int limitMs = 8000)
{
    auto outcome = finish(std::move(task), limitMs);
    // This check does not stop the test: after a timeout the caller still gets T{}, so T must be
    // default-constructible.
    EXPECT_TRUE(outcome->done);
    if (outcome->error) {
        try {
            std::rethrow_exception(outcome->error);
        } catch (const HttpFailure &failure) {
            ADD_FAILURE() << failure.toString().toStdString();
        } catch (const std::exception &error) {
            ADD_FAILURE() << error.what();
        }
        return T{};
    }
    return outcome->value.value_or(T{});
}

inline ServerCredential credentialOf(const QString &user, const QString &password)
{
    ServerCredential credential;
    credential.username = user;
    credential.password = password;
    return credential;
}

// Hosts keep the order of urls. Passing std::nullopt gives a config without credentials, yet the
// username in the options stays alice.
inline ServerConfig configOf(MusicServerType type, const std::vector<QString> &urls,
    std::optional<ServerCredential> credential = credentialOf("alice", "secret"))
{
    std::vector<HostInfo> hosts;
    for (const QString &url : urls)
        hosts.push_back(HostInfo{url, true, false, std::nullopt});
    std::vector<ServerCredential> credentials;
    if (credential)
        credentials.push_back(*credential);
    ServerConfigOptions options;
    options.username = QStringLiteral("alice");
    return ServerConfig::init(credentials, hosts, type, options);
}
