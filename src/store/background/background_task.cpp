/*
 * Builds the entries of the list of long jobs, their fallback labels and the log text of the
 * entries and their add and remove reports. Each factory returns a finished value with no link to
 * the job behind it, so a job shows progress by making a new entry and reporting it. The texts are
 * translated when the entry is made and keep the language of that moment.
 */
#include "store/background/background_task.h"

#include <QCoreApplication>

namespace {
QString optionalText(const std::optional<QString> &value)
{
    return value ? *value : QStringLiteral("null");
}

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
} // namespace

QString backgroundTaskLabel(BackgroundTaskType type)
{
    switch (type) {
    case BackgroundTaskType::connectServer:
        return QCoreApplication::translate("BackgroundTask", "Connecting to the server");
    case BackgroundTaskType::loadingData:
        return QCoreApplication::translate("BackgroundTask", "Loading data...");
    case BackgroundTaskType::loadingSong:
        return QCoreApplication::translate("BackgroundTask", "Getting song...");
    case BackgroundTaskType::loadingAlbum:
        return QCoreApplication::translate("BackgroundTask", "Getting album...");
    case BackgroundTaskType::loadingArtist:
        return QCoreApplication::translate("BackgroundTask", "Getting artist...");
    case BackgroundTaskType::downloadAudio:
        return QCoreApplication::translate("BackgroundTask", "Audio download task");
    }
    // Reached with a value that none of the cases names; the caller then gets a null string as
    // label.
    return {};
}

QString BackgroundTask::toString() const
{
    return QStringLiteral("BackgroundTask { type: ") + enumText(type)
        + QStringLiteral(", showInDialog: ") + flag(showInDialog) + QStringLiteral(", running: ")
        + flag(running) + QStringLiteral(", count: ") + QString::number(count)
        + QStringLiteral(", message: ") + optionalText(message) + QStringLiteral(", route: ")
        + optionalText(route) + QStringLiteral(" }");
}

// The values fill the fields by position: type, showInDialog, running, count, message, route.
// Reordering the struct's fields would change what each factory sets. With no message here, the
// label comes from backgroundTaskLabel().
BackgroundTask BackgroundTask::connectServer()
{
    return BackgroundTask{BackgroundTaskType::connectServer, false, true, 0, {}, {}};
}

BackgroundTask BackgroundTask::loadingData()
{
    return BackgroundTask{BackgroundTaskType::loadingData, false, true, 0, {}, {}};
}

// Progress goes into the message and count stays 0: loadingSong(250) reads "Syncing song data
// (250)" in English. As equality compares messages, entries with different progress differ. A
// translation must keep the %1.
BackgroundTask BackgroundTask::loadingSong(qint64 progress)
{
    return BackgroundTask{BackgroundTaskType::loadingSong, true, true, 0,
        QCoreApplication::translate("BackgroundTask", "Syncing song data (%1)").arg(progress), {}};
}

BackgroundTask BackgroundTask::loadingAlbum(qint64 progress)
{
    return BackgroundTask{BackgroundTaskType::loadingAlbum, true, true, 0,
        QCoreApplication::translate("BackgroundTask", "Syncing album data (%1)").arg(progress), {}};
}

BackgroundTask BackgroundTask::loadingArtist()
{
    return BackgroundTask{BackgroundTaskType::loadingArtist, true, true, 0,
        QCoreApplication::translate("BackgroundTask", "Syncing artist data (%1)").arg(0), {}};
}

// Carries its figure in count instead of a message, and also takes its running flag from the
// caller.
BackgroundTask BackgroundTask::downloadAudio(bool running, int count)
{
    return BackgroundTask{
        BackgroundTaskType::downloadAudio, true, running, count, {}, QStringLiteral("/downloads")};
}

QString AddBackgroundTaskEvent::toString() const
{
    return QStringLiteral("AddBackgroundTaskEvent { task: ") + task.toString()
        + QStringLiteral(" }");
}

QString RemoveBackgroundTaskEvent::toString() const
{
    return QStringLiteral("RemoveBackgroundTaskEvent { taskType: ") + enumText(taskType)
        + QStringLiteral(" }");
}
