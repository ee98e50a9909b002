#pragma once

#include "core/util/qt_timer.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

class QQmlEngine;
class QJSEngine;

// The way out of the app ("Exit" in the confirmations, the tray and the menu bar): closes the
// dialog, shows "Exiting app...", stops the current player and the media controls, writes the
// last play queue at once (a quit a second later would outrun the delayed save), and quits
// 1.3 seconds later. The loading overlay stays until the process ends.
class ExitSequence : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)

public:
    static constexpr int quitDelayMs = 1300;

    struct Environment
    {
        std::function<void()> closeDialog;
        std::function<void(const QString &)> showLoading;
        std::function<QCoro::Task<void>()> stopPlayer; // nothing without a player
        std::function<QCoro::Task<void>()> stopMediaControls; // publishes the idle state
        std::function<QCoro::Task<void>()> saveQueue;
        std::function<void()> quit;
        TimerFactory makeTimer;
    };

    // No default constructor: Qt 6.4 would build its own singleton with it (see Theme).
    explicit ExitSequence(QObject *parent);
    ExitSequence(Environment env, QObject *parent = nullptr);
    ~ExitSequence() override;

    bool running() const { return m_running; }
    // Runs once; asking again while it runs does nothing.
    Q_INVOKABLE void exitApplication();
    QCoro::Task<void> run();

    static ExitSequence *create(QQmlEngine *engine, QJSEngine *);
    static ExitSequence *&currentSlot();

Q_SIGNALS:
    void runningChanged();

private:
    Environment m_env;
    std::unique_ptr<Timer> m_quitTimer;
    bool m_running = false;
};
