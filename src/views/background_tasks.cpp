/*
 * Keeps the current list of background tasks and derives from it what the views show. setTasks
 * replaces the whole list and signals the change; the texts and panel rows are computed from the
 * list at each call, so no second copy has to be kept in step.
 */
#include "views/background_tasks.h"

#include "shell/router.h"
#include "views/dialog_host.h"

#include "shell/qml_singleton.h"
#include <QCoreApplication>

BackgroundTasks::BackgroundTasks(QObject *parent)
    : QObject(parent)
{
}

void BackgroundTasks::setTasks(const QList<BackgroundTask> &tasks)
{
    // An equal list returns before the signal, so a repeated update causes no refresh.
    if (tasks == m_tasks && tasks.size() == m_tasks.size())
        return;
    m_tasks = tasks;
    Q_EMIT tasksChanged();
}

QString BackgroundTasks::indicatorText() const
{
    for (const BackgroundTask &task : m_tasks) {
        // Audio downloads are passed over, so a list of them alone gives an empty text. A message
        // that is set but empty is returned as it is, whereas firstTaskText replaces it with the
        // label.
        if (task.type != BackgroundTaskType::downloadAudio)
            return task.message.value_or(backgroundTaskLabel(task.type));
    }
    return {};
}

QString BackgroundTasks::firstTaskText() const
{
    if (m_tasks.isEmpty())
        return {};
    const BackgroundTask &task = m_tasks.first();
    return task.message && !task.message->isEmpty() ? *task.message
                                                    : backgroundTaskLabel(task.type);
}

QVariantList BackgroundTasks::panelRows() const
{
    QVariantList rows;
    int position = 0;
    for (const BackgroundTask &task : m_tasks) {
        // A loading row is left out once the list holds another task. The position counts shown
        // rows only: loadingData followed by downloadAudio gives a single row, "Task 1".
        if (m_tasks.size() > 1 && task.type == BackgroundTaskType::loadingData)
            continue;
        ++position;
        QString subtitle;
        if (task.type == BackgroundTaskType::downloadAudio) {
            subtitle = task.running
                ? QCoreApplication::translate(
                    "BackgroundTask", "Downloading %n songs", nullptr, int(task.count))
                : QCoreApplication::translate("BackgroundTask", "Not started downloading");
        } else {
            subtitle = task.message.value_or(backgroundTaskLabel(task.type));
        }
        rows << QVariantMap{
            {QStringLiteral("title"),
                QCoreApplication::translate("BackgroundTask", "Task %1").arg(position)},
            {QStringLiteral("subtitle"), subtitle},
            {QStringLiteral("started"), task.running},
            {QStringLiteral("route"), task.route.value_or(QString())},
        };
    }
    return rows;
}

bool BackgroundTasks::showBackgroundTasksDialog()
{
    // One task with showInDialog is enough to open the panel; panelRows does not look at that flag
    // and lists the others as well.
    const bool panelTask = std::any_of(m_tasks.begin(), m_tasks.end(),
        [](const BackgroundTask &task) { return task.showInDialog; });
    DialogHost *host = DialogHost::currentSlot();
    if (m_tasks.isEmpty() || !panelTask || !host)
        return false;
    host->show(DialogContent{QStringLiteral("BackgroundTaskPanel"), {}});
    return true;
}

void BackgroundTasks::openRoute(const QString &route)
{
    // The dialog is closed before the navigation, and either step is skipped when its object does
    // not exist.
    if (DialogHost *host = DialogHost::currentSlot())
        host->close();
    if (Router *router = Router::currentSlot())
        router->go(route);
}

BackgroundTasks *&BackgroundTasks::currentSlot()
{
    // The reference lets a caller set or clear the pointer. It starts as null and owns nothing, so
    // test it before use.
    static BackgroundTasks *current = nullptr;
    return current;
}

BackgroundTasks *BackgroundTasks::create(QQmlEngine *engine, QJSEngine *)
{
    return appOwnedSingleton<BackgroundTasks>(engine);
}
