/*
 * Runs the downloads page: events come in, tables are changed through the repository's DAO, and
 * new states go out with the listed tasks and the task the queue reported last. Reports from the
 * event bus are turned into events too, and just replace the current task, while load, toggle and
 * delete are coroutines that wait for the database first. After each wait they check that the bloc
 * still exists before they touch it. The free functions at the top turn a state into the texts and
 * counts a row shows.
 */
#include "store/download/download_task_bloc.h"

#include "core/async/detached.h"
#include "core/async/error_text.h"
#include "core/util/utils.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

const QString blocTag = QStringLiteral("DownloadTaskBloc");

QString noTaskText()
{
    return QCoreApplication::translate("DownloadManagePage", "No download task");
}

// Fills just the fields shared by the states, so a DownloadTaskUpdated made here still has report
// 0 and the caller must number it before emitting.
template <typename S> S with(QList<DownloadTask> tasks, std::optional<DownloadTask> current)
{
    S state;
    state.tasks = std::move(tasks);
    state.current = std::move(current);
    return state;
}

// Shared by the count and the toggle, so the two agree on what can be paused; paused, failed and
// completed tasks are not active.
bool isActive(DownloadStatus status)
{
    return status == DownloadStatus::pending || status == DownloadStatus::downloading;
}

} // namespace

QString LoadDownloadTaskEvent::toString() const
{
    return QStringLiteral("LoadDownloadTaskEvent");
}

QString UpdateCurrentDownloadTaskEvent::toString() const
{
    return QStringLiteral("UpdateCurrentDownloadTaskEvent { task: ") + task.toString()
        + QStringLiteral(" }");
}

namespace {

QString optionalTaskText(const QString &event, const std::optional<DownloadTask> &task)
{
    return event + QStringLiteral(" { task: ") + (task ? task->toString() : QStringLiteral("null"))
        + QStringLiteral(" }");
}

} // namespace

QString ToggleDownloadTaskEvent::toString() const
{
    return optionalTaskText(QStringLiteral("ToggleDownloadTaskEvent"), task);
}

QString DeleteDownloadTaskEvent::toString() const
{
    return optionalTaskText(QStringLiteral("DeleteDownloadTaskEvent"), task);
}

const DownloadTaskFields &fieldsOf(const DownloadTaskState &state)
{
    // The explicit reference return type matters: with a deduced type the lambda would return a
    // copy, of a different type for each state. The result lives only as long as `state`.
    return std::visit([](const auto &s) -> const DownloadTaskFields & { return s; }, state);
}

int countActiveTasks(const QList<DownloadTask> &tasks)
{
    return int(std::count_if(tasks.begin(), tasks.end(),
        [](const DownloadTask &task) { return isActive(task.download_status); }));
}

QString downloadRowStatus(const DownloadTask &listed, const std::optional<DownloadTask> &current)
{
    // Progress reaches the page through the current task alone; the other rows show the status
    // they had when the list was last read or changed.
    if (!current || current->_id != listed._id)
        return downloadStatusLabel(listed.download_status);
    // The queue reports a task as downloading before the request is sent. For a new task the total
    // is then still 0; once the answer is accepted it becomes the length or -1.
    if (current->download_status == DownloadStatus::downloading && current->total_bytes == 0)
        return QCoreApplication::translate("DownloadManagePage", "Server is transcoding...");
    QString progress;
    // Without a length no percentage is possible, so the bytes received are shown. With one, 512
    // of 2048 bytes gives "25.00%".
    if (current->total_bytes == -1)
        progress = formatFileSize(double(current->downloaded_bytes), 2);
    else if (current->total_bytes > 0)
        progress
            = QString::number(
                  double(current->downloaded_bytes) / double(current->total_bytes) * 100.0, 'f', 2)
            + QLatin1Char('%');
    // A task not being transferred (failed before any answer, or found on disk) shows its
    // word alone.
    if (progress.isEmpty())
        return downloadStatusLabel(current->download_status);
    return downloadStatusLabel(current->download_status) + QLatin1Char(' ') + progress;
}

DownloadTaskBloc::DownloadTaskBloc(std::shared_ptr<DownloadTaskRepository> repository,
    DownloadPageEnvironment environment, AppEventBus &bus, QObject *parent)
    : Bloc(QStringLiteral("DownloadTaskBloc"), DownloadTaskInitial{}, parent)
    , m_repository(std::move(repository))
    , m_env(std::move(environment))
{
    m_subscription = bus.on<DownloadTask>(
        this, [this](const DownloadTask &task) { add(UpdateCurrentDownloadTaskEvent{task}); });
}

DownloadTaskBloc::~DownloadTaskBloc() = default;

void DownloadTaskBloc::close()
{
    m_subscription.cancel();
}

void DownloadTaskBloc::onEvent(const DownloadTaskEvent &event)
{
    std::visit(
        [this](const auto &e) {
            using E = std::decay_t<decltype(e)>;
            // Only the report handler finishes within this call. The other three may still be
            // waiting for the database when the next event arrives, so their work can interleave.
            if constexpr (std::is_same_v<E, LoadDownloadTaskEvent>)
                runDetached(this, onLoad());
            else if constexpr (std::is_same_v<E, UpdateCurrentDownloadTaskEvent>)
                onUpdateCurrent(e.task);
            else if constexpr (std::is_same_v<E, ToggleDownloadTaskEvent>)
                runDetached(this, onToggle(e.task));
            else
                runDetached(this, onDelete(e.task));
        },
        event);
}

QCoro::Task<void> DownloadTaskBloc::onLoad()
{
    // The page may close during the wait, which destroys the bloc; from then on `this` must not be
    // used, not even for logging.
    const QPointer<DownloadTaskBloc> self(this);
    try {
        QList<DownloadTask> tasks = co_await m_repository->dao().allTasks();
        if (!self)
            co_return;
        // The current task is read after the wait, so a report that arrived during the query is
        // kept.
        emitState(with<DownloadTaskFetched>(std::move(tasks), fieldsOf(state()).current));
    } catch (...) {
        if (self)
            logError(blocTag, errorText(std::current_exception()));
    }
}

void DownloadTaskBloc::onUpdateCurrent(const DownloadTask &task)
{
    // The list stays as it is; the new byte counts are carried by the current task alone. Since
    // states compare that task by id, the report number is what tells two progress reports apart.
    DownloadTaskUpdated next = with<DownloadTaskUpdated>(fieldsOf(state()).tasks, task);
    next.report = ++m_reports;
    emitState(std::move(next));
    // The queue deletes a finished task's row before reporting it, so this reload takes it off the
    // list.
    if (task.download_status == DownloadStatus::completed)
        add(LoadDownloadTaskEvent{});
}

QCoro::Task<void> DownloadTaskBloc::onToggle(std::optional<DownloadTask> task)
{
    const QPointer<DownloadTaskBloc> self(this);
    QList<DownloadTask> tasks = fieldsOf(state()).tasks;
    std::optional<DownloadTask> current = fieldsOf(state()).current;
    try {
        if (!task) {
            if (tasks.isEmpty()) {
                if (m_env.notice)
                    m_env.notice(noTaskText());
                co_return;
            }
            // One active task is enough for a pause: a list with one pending and three failed
            // tasks is paused, one with only failed and paused tasks is resumed.
            const bool pause = countActiveTasks(tasks) > 0;
            if (pause)
                co_await m_repository->dao().pauseTasks();
            else
                co_await m_repository->dao().resumeTasks();
            if (!self)
                co_return;
            for (DownloadTask &listed : tasks)
                listed.download_status = pause ? DownloadStatus::paused : DownloadStatus::pending;
            if (pause)
                emitState(with<DownloadTaskCancelled>(std::move(tasks), std::nullopt));
            else
                emitState(with<DownloadTaskCompleted>(std::move(tasks), std::move(current)));
            co_return;
        }
        const auto it = std::find_if(tasks.begin(), tasks.end(),
            [&](const DownloadTask &listed) { return listed._id == task->_id; });
        // The listed status wins over the one in the event, which may be older; the event's own is
        // used when the task is no longer listed.
        const DownloadStatus listedStatus
            = it != tasks.end() ? it->download_status : task->download_status;
        const bool pause = isActive(listedStatus);
        if (pause)
            co_await m_repository->dao().pauseTasks(task->_id);
        else
            co_await m_repository->dao().resumeTasks(task->_id);
        if (!self)
            co_return;
        // `it` points into this coroutine's own copy of the list, so it survives the wait as long
        // as nothing adds or removes items in between.
        if (it != tasks.end())
            it->download_status = pause ? DownloadStatus::paused : DownloadStatus::pending;
        if (pause) {
            // Only the pause of the task being fetched stops the transfer; a waiting task is
            // just left out of the queue, and the one in progress goes on.
            if (current && current->_id == task->_id) {
                current.reset();
                emitState(with<DownloadTaskCancelled>(std::move(tasks), std::move(current)));
            } else {
                // This state needs a fresh number as well, or it could equal an earlier update
                // with the same list and current id.
                DownloadTaskUpdated next
                    = with<DownloadTaskUpdated>(std::move(tasks), std::move(current));
                next.report = ++m_reports;
                emitState(std::move(next));
            }
        } else {
            emitState(with<DownloadTaskCompleted>(std::move(tasks), std::move(current)));
        }
    } catch (...) {
        if (self)
            logError(blocTag, errorText(std::current_exception()));
    }
}

QCoro::Task<void> DownloadTaskBloc::onDelete(std::optional<DownloadTask> task)
{
    const QPointer<DownloadTaskBloc> self(this);
    QList<DownloadTask> tasks = fieldsOf(state()).tasks;
    std::optional<DownloadTask> current = fieldsOf(state()).current;
    try {
        if (!task) {
            // The bulk delete works by server and section, so without a current server there is
            // nothing to select the tasks by and the notice is shown instead.
            const auto server = m_env.currentServer ? m_env.currentServer() : std::nullopt;
            if (tasks.isEmpty() || !server) {
                if (m_env.notice)
                    m_env.notice(noTaskText());
                co_return;
            }
            co_await m_repository->dao().deleteDownloadTasksOfServer(server->first, server->second);
            if (self)
                emitState(with<DownloadTaskCancelled>({}, std::nullopt));
            co_return;
        }
        co_await m_repository->dao().deleteTask(task->_id);
        if (!self)
            co_return;
        tasks.removeIf([&](const DownloadTask &listed) { return listed._id == task->_id; });
        // Deleting the task in transfer clears the current task and uses the same state as a pause
        // of it; deleting another one leaves the current task in place.
        if (current && current->_id == task->_id)
            emitState(with<DownloadTaskCancelled>(std::move(tasks), std::nullopt));
        else
            emitState(with<DownloadTaskCompleted>(std::move(tasks), std::move(current)));
    } catch (...) {
        if (self)
            logError(blocTag, errorText(std::current_exception()));
    }
}
