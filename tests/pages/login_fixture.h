#pragma once

#include "pages/login/login_bloc.h"
#include "service/music_service_hub.h"
#include "service/service_test_support.h"
#include "service/settings/app_settings.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/loopback_only_interceptor.h"
#include "support/temp_dir.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

// A login machine on real settings (a preferences file and the fallback secrets file in a
// temporary folder) and a real service hub whose requests may only go to loopback.
class LoginFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        preferencesPath = dir.filePath(QStringLiteral("preferences.ini"));
        parts.emplace(preferencesPath, dir.filePath(QStringLiteral("secrets.json")));
        AppSettings &s = settings();
        wait(s.loadAll());
        s.musicServer.onChanged = [] { AppSettings::instance().saveMusicServerSettings(); };
        for (const auto &client : {hub.client(), hub.secondClient()})
            client->addInterceptor(std::make_shared<LoopbackOnlyInterceptor>());
        finish(hub.init(&s.musicServer));
        makeBloc();
    }
    void TearDown() override
    {
        bloc.reset();
        for (auto *timer : timers->active())
            timer->fire();
        // A service's requests to the test's servers (gone now) end here, while the settings
        // they belong to still exist.
        spinUntil([] { return false; }, 300);
    }

    void makeBloc()
    {
        LoginBloc::Environment env;
        env.hub = &hub;
        env.settings = &settings();
        env.stopPlayback = [this] { ++stops; };
        env.addingServer = [this] { return adding; };
        bloc = std::make_unique<LoginBloc>(env);
        bloc->listen(&context, [this](const LoginState &state) { seen << state.state; });
    }

    AppSettings &settings() { return parts->settings(); }

    // Chooses the kind as the connect page does and waits for it.
    void choose(MusicServerType type)
    {
        ChangeLoginStateEvent change;
        change.api = type;
        bloc->add(change);
        ASSERT_TRUE(spinUntil([&] { return bloc->state().api == type; }));
    }

    // Sends a start and notes where its states begin.
    void start(const StartLoginEvent &event)
    {
        mark = seen.size();
        bloc->add(event);
    }
    // Waits until the last start's states rest in one other than idle and loading.
    CurrentLoginState settle(int limitMs = 8000)
    {
        spinUntil(
            [&] {
                const CurrentLoginState s = bloc->state().state;
                return seen.size() > mark && !bloc->attemptRunning()
                    && s != CurrentLoginState::idle && s != CurrentLoginState::loading;
            },
            limitMs);
        spinUntil([] { return false; }, 20); // events the answer added to the machine
        return bloc->state().state;
    }

    CurrentLoginState login(const QString &host, const QString &user, const QString &password,
        const QString &qcId = QString())
    {
        StartLoginEvent event;
        event.host = host;
        event.qcId = qcId;
        event.username = user;
        event.password = password;
        start(event);
        return settle();
    }

    QByteArray preferencesText() const
    {
        QFile file(preferencesPath);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    TempDir dir;
    QString preferencesPath;
    std::optional<SettingsParts> parts;
    std::shared_ptr<ManualClock> timers = std::make_shared<ManualClock>();
    MusicServiceHub hub{timers};
    QObject context;
    std::unique_ptr<LoginBloc> bloc;
    QList<CurrentLoginState> seen;
    qsizetype mark = 0;
    int stops = 0;
    bool adding = false;
};
