#pragma once

#include "core/bloc/bloc.h"
#include "core/event_bus/app_event_bus.h"
#include "store/download/download_task_repository.h"

#include <functional>
#include <memory>
#include <variant>

struct LoadDownloadTaskEvent
{
    bool operator==(const LoadDownloadTaskEvent &) const = default;
    QString toString() const;
};
struct UpdateCurrentDownloadTaskEvent
{
    DownloadTask task;
    bool operator==(const UpdateCurrentDownloadTaskEvent &) const = default;
    QString toString() const;
};
// A row's task, or none for Pause All / Start All.
struct ToggleDownloadTaskEvent
{
    std::optional<DownloadTask> task;
    bool operator==(const ToggleDownloadTaskEvent &) const = default;
    QString toString() const;
};
// A row's task, or none for Cancel All.
struct DeleteDownloadTaskEvent
{
    std::optional<DownloadTask> task;
    bool operator==(const DeleteDownloadTaskEvent &) const = default;
    QString toString() const;
};
using DownloadTaskEvent = std::variant<LoadDownloadTaskEvent, UpdateCurrentDownloadTaskEvent,
    ToggleDownloadTaskEvent, DeleteDownloadTaskEvent>;

// The listed tasks and the task the queue reported last. States compare by kind, tasks and the
// current task's id.
struct DownloadTaskFields
{
    QList<DownloadTask> tasks;
    std::optional<DownloadTask> current;
    bool operator==(const DownloadTaskFields &other) const
    {
        const auto idOf = [](const std::optional<DownloadTask> &t) {
            return t ? std::optional<QString>(t->_id) : std::nullopt;
        };
        return tasks == other.tasks && idOf(current) == idOf(other.current);
    }
};
struct DownloadTaskInitial : DownloadTaskFields
{
};
struct DownloadTaskFetched : DownloadTaskFields
{
};
// Every queue report is a new state, so the current row always shows the latest progress.
struct DownloadTaskUpdated : DownloadTaskFields
{
    quint64 report = 0;
    bool operator==(const DownloadTaskUpdated &other) const
    {
        return report == other.report && DownloadTaskFields::operator==(other);
    }
};
struct DownloadTaskCancelled : DownloadTaskFields
{
};
struct DownloadTaskCompleted : DownloadTaskFields
{
};
using DownloadTaskState = std::variant<DownloadTaskInitial, DownloadTaskFetched,
    DownloadTaskUpdated, DownloadTaskCancelled, DownloadTaskCompleted>;

const DownloadTaskFields &fieldsOf(const DownloadTaskState &state);
// The listed tasks that are pending or downloading.
int countActiveTasks(const QList<DownloadTask> &tasks);
// The status line of a row: its status word, or for the current task its progress.
QString downloadRowStatus(const DownloadTask &listed, const std::optional<DownloadTask> &current);

// What the downloads page's machine needs besides the queue.
struct DownloadPageEnvironment
{
    // The current server and its section; none without a current service.
    std::function<std::optional<std::pair<QString, std::optional<QString>>>()> currentServer;
    std::function<void(const QString &text)> notice;
};

// The state machine of the downloads page; one per open page.
class DownloadTaskBloc : public Bloc<DownloadTaskEvent, DownloadTaskState>
{
public:
    // Follows the queue's task reports on `bus`, which must outlive the bloc.
    DownloadTaskBloc(std::shared_ptr<DownloadTaskRepository> repository,
        DownloadPageEnvironment environment, AppEventBus &bus, QObject *parent = nullptr);
    ~DownloadTaskBloc() override;

    // Ends the event-bus subscription first; no report reaches the machine afterwards.
    void close();

protected:
    void onEvent(const DownloadTaskEvent &event) override;

private:
    QCoro::Task<void> onLoad();
    void onUpdateCurrent(const DownloadTask &task);
    QCoro::Task<void> onToggle(std::optional<DownloadTask> task);
    QCoro::Task<void> onDelete(std::optional<DownloadTask> task);

    std::shared_ptr<DownloadTaskRepository> m_repository;
    DownloadPageEnvironment m_env;
    EventSubscription m_subscription;
    quint64 m_reports = 0;
};
