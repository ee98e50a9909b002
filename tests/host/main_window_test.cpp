/*
 * Loads the root QML view into an engine, shows its window and grabs a frame, while a file-wide
 * list gathers the engine's warnings and must still be empty at the end. A separate test runs
 * readDebugFlag over a table of good, broken and ill-typed texts.
 */
#include "app/start_settings.h"
#include "shell/qml_engine.h"
#include "support/app_parts.h"

#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

QStringList g_warnings;

TEST(MainWindow, LoadsWithoutQmlWarningsAndRenders)
{
    SettingsParts settings; // the defaults, read by the page controllers
    QQmlApplicationEngine engine;
    // Connected before the load, so warnings raised while the view is being built are caught too.
    QObject::connect(
        &engine, &QQmlApplicationEngine::warnings, [](const QList<QQmlError> &warnings) {
            for (const QQmlError &w : warnings)
                g_warnings << w.toString();
        });
    setUpQmlEngine(engine);
    engine.load(rootViewUrl());
    ASSERT_EQ(engine.rootObjects().size(), 1);
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isVisible()) << "the start-up shows it after restoring its frame";
    window->show();
    EXPECT_EQ(window->title(), "Tonvale");
    EXPECT_EQ(window->size(), QSize(1000, 600));

    // A grab is made only once a frame has been swapped; five seconds without one fail the test.
    QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
    ASSERT_TRUE(swapped.wait(5000));
    const QImage shot = window->grabWindow();
    ASSERT_FALSE(shot.isNull());
    // Kept next to the test program for people to look at.
    shot.save(QCoreApplication::applicationDirPath() + QStringLiteral("/main_window.png"));
    EXPECT_TRUE(g_warnings.isEmpty()) << g_warnings.join('\n').toStdString();
}

TEST(Startup, DebugFlagReadsOnlyAValidTrue)
{
    struct Case
    {
        const char *text;
        bool expected;
    };
    // Only a JSON object whose debugMode is the boolean true counts: the string "true" and an
    // array holding true both give false.
    const Case cases[] = {
        {"", false},
        {"   ", false},
        {"{not json", false},
        {R"({"debugMode":true})", true},
        {R"({"debugMode":false})", false},
        {R"({"other":1})", false},
        {R"({"debugMode":"true"})", false},
        {"[true]", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(readDebugFlag(QString::fromUtf8(c.text)), c.expected) << c.text;
}

} // namespace
