#pragma once

#include "store/background/background_task.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
class DialogHost;

// The running background tasks as the indicator and the panel show them, fed from the
// background state machine's states.
class BackgroundTasks : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The first task that is not a download: its text or its label; empty when there is none.
    Q_PROPERTY(QString indicatorText READ indicatorText NOTIFY tasksChanged)
    // The first task, downloads included: its text or its label; empty when there is none.
    Q_PROPERTY(QString firstTaskText READ firstTaskText NOTIFY tasksChanged)
    // The panel's rows {title, subtitle, started, route}; with several tasks the data-loading
    // one is left out.
    Q_PROPERTY(QVariantList panelRows READ panelRows NOTIFY tasksChanged)

public:
    explicit BackgroundTasks(QObject *parent); // no default constructor: see Theme

    void setTasks(const QList<BackgroundTask> &tasks);
    const QList<BackgroundTask> &tasks() const { return m_tasks; }

    QString indicatorText() const;
    QString firstTaskText() const;
    QVariantList panelRows() const;

    // Opens the panel when a task that belongs in it runs; otherwise nothing.
    Q_INVOKABLE bool showBackgroundTasksDialog();
    // A panel row with a route: the dialog closes and the page opens.
    Q_INVOKABLE void openRoute(const QString &route);

    static BackgroundTasks *create(QQmlEngine *engine, QJSEngine *);
    static BackgroundTasks *&currentSlot();

Q_SIGNALS:
    void tasksChanged();

private:
    QList<BackgroundTask> m_tasks;
};
