/*
 * Shows the download tasks as a flat list and turns taps into events for its state machine. Taps
 * do not change the rows directly: the event goes to the bloc, and the rows change when onState
 * receives the resulting state. That method replaces the fields, tells the views and passes stops
 * and starts on to the background task. Without a download queue there is no bloc, the list stays
 * empty and the actions do nothing.
 */
#include "pages/downloads/download_manage_model.h"

#include "core/log/app_logger.h"
#include "views/download/download_services.h"

DownloadManageModel::DownloadManageModel(QObject *parent)
    : QAbstractListModel(parent)
{
    DownloadServices *services = DownloadServices::find();
    if (!services || !services->queue) {
        logWarning(QStringLiteral("DownloadManagePage"), QStringLiteral("下载队列不存在"));
        return;
    }
    m_bloc = std::make_unique<DownloadTaskBloc>(services->queue, services->page, appEventBus());
    // Listening starts before the load event is added, so the state it leads to is not missed.
    m_bloc->listen(this, [this](const DownloadTaskState &state) { onState(state); });
    m_bloc->add(LoadDownloadTaskEvent{});
}

DownloadManageModel::~DownloadManageModel()
{
    if (m_bloc)
        m_bloc->close();
}

int DownloadManageModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant DownloadManageModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const DownloadTask &task = m_fields.tasks.at(index.row());
    switch (role) {
    case PositionRole:
        return index.row() + 1;
    case TitleRole:
        return task.title;
    case StatusRole:
        // The status depends on `current` as well as on the task, so it can change for a row whose
        // task did not.
        return downloadRowStatus(task, m_fields.current);
    case TaskIdRole:
        return task._id;
    default:
        return {};
    }
}

QHash<int, QByteArray> DownloadManageModel::roleNames() const
{
    return {{PositionRole, "position"}, {TitleRole, "title"}, {StatusRole, "status"},
        {TaskIdRole, "taskId"}};
}

void DownloadManageModel::onState(const DownloadTaskState &state)
{
    DownloadTaskFields next = fieldsOf(state);
    const auto ids = [](const QList<DownloadTask> &tasks) {
        QStringList list;
        for (const DownloadTask &t : tasks)
            list << t._id;
        return list;
    };
    // Both counts are taken before the fields are replaced, as they are computed from them.
    const int before = count();
    const int activeBefore = activeCount();
    // The ids are compared in order, so a reordered list also takes the reset path.
    if (ids(next.tasks) == ids(m_fields.tasks)) {
        // Same rows (a progress report, a pause): the texts change in place, the view keeps
        // its scroll position.
        m_fields = std::move(next);
        // An empty list has no first or last index to report.
        if (!m_fields.tasks.isEmpty())
            Q_EMIT dataChanged(index(0), index(count() - 1), {TitleRole, StatusRole});
    } else {
        beginResetModel();
        m_fields = std::move(next);
        endResetModel();
    }
    if (count() != before || activeCount() != activeBefore)
        Q_EMIT countChanged();

    // A pause or a cancel stops the transfer in progress; a resume or the cancel of a waiting
    // task lets the queue go on.
    DownloadServices *services = DownloadServices::find();
    if (!services || !services->sendBackgroundTask)
        return;
    if (std::holds_alternative<DownloadTaskCancelled>(state))
        services->sendBackgroundTask(CancelDownloadAudioEvent{});
    else if (std::holds_alternative<DownloadTaskCompleted>(state))
        services->sendBackgroundTask(StartDownloadAudioEvent{false});
}

void DownloadManageModel::toggle(int row)
{
    // The row comes from the view and may no longer exist, so it is checked before the lookup.
    if (m_bloc && row >= 0 && row < count())
        m_bloc->add(ToggleDownloadTaskEvent{m_fields.tasks.at(row)});
}

void DownloadManageModel::toggleAll()
{
    if (m_bloc)
        m_bloc->add(ToggleDownloadTaskEvent{});
}

void DownloadManageModel::cancel(int row)
{
    if (m_bloc && row >= 0 && row < count())
        m_bloc->add(DeleteDownloadTaskEvent{m_fields.tasks.at(row)});
}

void DownloadManageModel::cancelAll()
{
    if (m_bloc)
        m_bloc->add(DeleteDownloadTaskEvent{});
}
