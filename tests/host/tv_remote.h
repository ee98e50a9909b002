// The running app's window worked as with a remote: key events only, and the items seen through
// their object names. Shared by the TV mode live tests.
#pragma once

#include "app/application.h"
#include "pages/login/login_controller.h"
#include "shell/login_page_switch.h"
#include "store/background/background_task_bloc.h"
#include "support/coro.h"
#include "support/fresh_folders.h"
#include "support/supysonic_peer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

namespace tv_remote {

// Collects the QML and JavaScript warnings Qt reports while it lives (the test fails on any).
class QmlWarningHook
{
public:
    explicit QmlWarningHook(QStringList &warnings)
    {
        s_warnings = &warnings;
        s_previous = qInstallMessageHandler(record);
    }
    ~QmlWarningHook()
    {
        qInstallMessageHandler(s_previous);
        s_warnings = nullptr;
    }
    QmlWarningHook(const QmlWarningHook &) = delete;
    QmlWarningHook &operator=(const QmlWarningHook &) = delete;

private:
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        thread_local bool inside = false;
        if (inside) {
            std::fprintf(stderr, "%s\n", qPrintable(message));
            return;
        }
        inside = true;
        const auto leave = qScopeGuard([] { inside = false; });
        if (s_warnings && (type == QtWarningMsg || type == QtCriticalMsg)) {
            const QString category = QString::fromLatin1(context.category ? context.category : "");
            if (category.startsWith(QLatin1String("qml"))
                || category.startsWith(QLatin1String("js"))
                || message.contains(QLatin1String(".qml:")))
                s_warnings->append(message);
        }
        if (s_previous)
            s_previous(type, context, message);
    }
    static inline QStringList *s_warnings = nullptr;
    static inline QtMessageHandler s_previous = nullptr;
};

// <build>/tv, where the screenshots go (TONVALE_SUPYSONIC_ENV is <build>/supysonic/env).
inline QString shotFolder()
{
    const QString build
        = QFileInfo(QFileInfo(QStringLiteral(TONVALE_SUPYSONIC_ENV)).absolutePath()).absolutePath();
    return build + QStringLiteral("/tv");
}

class Remote
{
public:
    // Screenshots are named "<prefix><number>-<name>.png".
    explicit Remote(Application &app, QString shotPrefix = {})
        : m_app(app)
        , m_prefix(std::move(shotPrefix))
    {
        QDir().mkpath(shotFolder());
    }

    QQuickWindow *window() const { return m_app.mainWindow(); }

    // Two frames drawn (or a tenth of a second), then `ms` more of the event loop.
    void settle(int ms = 0)
    {
        QQuickWindow *w = window();
        int frames = 0;
        const auto connection
            = QObject::connect(w, &QQuickWindow::frameSwapped, [&frames] { ++frames; });
        QCoreApplication::processEvents();
        w->requestUpdate();
        spinUntil([&] { return frames >= 2; }, 100);
        QObject::disconnect(connection);
        if (ms > 0)
            spinUntil([] { return false; }, ms);
    }

    // A key pressed and let go, as a remote sends it.
    void press(Qt::Key key)
    {
        QTest::keyPress(window(), key);
        settle();
        QTest::keyRelease(window(), key);
        settle();
    }

    static bool shown(QQuickItem *item)
    {
        for (QQuickItem *i = item; i; i = i->parentItem())
            if (!i->isVisible() || i->opacity() <= 0)
                return false;
        return true;
    }
    static void visit(QQuickItem *item, const std::function<void(QQuickItem *)> &f)
    {
        f(item);
        for (QQuickItem *child : item->childItems())
            visit(child, f);
    }
    QQuickItem *find(const QString &name) const
    {
        QQuickItem *found = nullptr;
        visit(window()->contentItem(), [&](QQuickItem *item) {
            if (!found && item->objectName() == name && shown(item))
                found = item;
        });
        return found;
    }
    bool waitFor(const QString &name, int ms = 15000)
    {
        return spinUntil(
            [&] {
                settle();
                return find(name) != nullptr;
            },
            ms);
    }
    // The item holding the keyboard focus, or one of its ancestors, has this name.
    bool focusIn(const QString &name) const
    {
        for (QQuickItem *i = window()->activeFocusItem(); i; i = i->parentItem())
            if (i->objectName() == name)
                return true;
        return false;
    }
    bool waitForFocus(const QString &name, int ms = 10000)
    {
        return spinUntil(
            [&] {
                settle();
                return focusIn(name);
            },
            ms);
    }
    QString focusPath() const
    {
        QStringList names;
        for (QQuickItem *i = window()->activeFocusItem(); i; i = i->parentItem())
            if (!i->objectName().isEmpty())
                names << i->objectName();
        return names.join(QStringLiteral(" < "));
    }
    // `key` until the focus is in the item of that name; false after `most` presses.
    bool moveTo(Qt::Key key, const QString &name, int most = 30)
    {
        for (int i = 0; i < most && !focusIn(name); ++i)
            press(key);
        return focusIn(name);
    }

    void shoot(const QString &name)
    {
        settle();
        QString file = name;
        file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]+")), QStringLiteral("_"));
        window()->grabWindow().save(QStringLiteral("%1/%2%3-%4.png")
                                        .arg(shotFolder(), m_prefix)
                                        .arg(++m_shots, 2, 10, QChar(u'0'))
                                        .arg(file),
            "PNG", 80);
    }

private:
    Application &m_app;
    QString m_prefix;
    int m_shots = 0;
};

// A new user logs in to `peer` on the login page (the form is not what the TV tests are
// about) and the first sync of the library ends. Call it under ASSERT_NO_FATAL_FAILURE.
inline void logInAndWaitForTheFirstSync(Application &app, Remote &remote, const SupysonicPeer &peer)
{
    ASSERT_TRUE(remote.waitFor(QStringLiteral("loginPage"), 20000));
    auto *login = remote.find(QStringLiteral("loginPage"))
                      ->property("controller")
                      .value<LoginController *>();
    ASSERT_NE(login, nullptr);
    spinUntil([] { return false; }, 300);
    login->setPrivacyAgreed(true);
    login->chooseKind(QStringLiteral("subsonic"));
    ASSERT_TRUE(spinUntil([&] { return login->apiName() == QStringLiteral("subsonic"); }));
    QObject context;
    bool synced = false;
    app.backgroundTaskBloc()->listen(&context, [&](const BackgroundTaskState &state) {
        synced = synced || std::holds_alternative<SyncServerDataTaskFinished>(state);
    });
    EXPECT_TRUE(login->login(peer.baseUrl, QString(), peer.user, peer.password).isEmpty());
    ASSERT_TRUE(spinUntil([&] { return login->stateName() == QStringLiteral("success"); }, 20000));
    login->enterHome();
    ASSERT_TRUE(spinUntil([&] { return !app.loginSwitch()->showLogin(); }, 40000));
    ASSERT_TRUE(spinUntil([&] { return synced; }, 60000)) << "the first sync did not end";
}

} // namespace tv_remote
