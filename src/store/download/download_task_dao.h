#pragma once

#include "store/download/download_task.h"
#include "store/library_schema.h"

#include <QCoroTask>

#include <optional>

// The accessor of table "download_task". Each user makes one on the open database.
class DownloadTaskDao : public TableAccessor
{
public:
    explicit DownloadTaskDao(std::shared_ptr<Database> db);

    QCoro::Task<int> countTasks();
    // The first waiting task (pending or downloading), by status and then age, leaving out
    // the tasks named in `skip`.
    QCoro::Task<std::optional<DownloadTask>> nextTask(QStringList skip = {});
    QCoro::Task<QList<DownloadTask>> allTasks();
    QCoro::Task<std::optional<DownloadTask>> findTask(QString id);
    // One batch of INSERT OR IGNORE: a song that has a task keeps it. Answers the number of
    // tasks submitted.
    QCoro::Task<int> insertTasks(QList<DownloadTask> tasks);
    QCoro::Task<bool> updateTask(DownloadTask task);
    QCoro::Task<bool> deleteTask(QString id);
    // Without an id: every paused and failed task becomes pending.
    QCoro::Task<int> resumeTasks(std::optional<QString> id = std::nullopt);
    // Without an id: every pending and downloading task becomes paused.
    QCoro::Task<int> pauseTasks(std::optional<QString> id = std::nullopt);
    QCoro::Task<qint64> deleteDownloadTasksOfServer(
        QString serverId, std::optional<QString> sectionId = {});
};
