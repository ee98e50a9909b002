#pragma once

#include "service/model/enums.h"

#include <QString>

#include <functional>
#include <optional>
#include <variant>

// The label shown for an entry without a message of its own, in the app's language.
QString backgroundTaskLabel(BackgroundTaskType type);

// One entry of the list of long jobs. Two entries are equal when type, running flag, count and
// message are equal; showInDialog and route follow from the type.
struct BackgroundTask
{
    BackgroundTaskType type = BackgroundTaskType::connectServer;
    bool showInDialog = false;
    bool running = true;
    int count = 0;
    std::optional<QString> message;
    std::optional<QString> route;

    bool operator==(const BackgroundTask &other) const
    {
        return type == other.type && running == other.running && count == other.count
            && message == other.message;
    }
    QString toString() const;

    // The entries the jobs create.
    static BackgroundTask connectServer();
    static BackgroundTask loadingData();
    static BackgroundTask loadingSong(qint64 progress);
    static BackgroundTask loadingAlbum(qint64 progress);
    static BackgroundTask loadingArtist();
    static BackgroundTask downloadAudio(bool running, int count);
};

// Replaces the entry of the task's type by this one, at the front of the list.
struct AddBackgroundTaskEvent
{
    BackgroundTask task;
    bool operator==(const AddBackgroundTaskEvent &) const = default;
    QString toString() const;
};

// Removes the entry of that type.
struct RemoveBackgroundTaskEvent
{
    BackgroundTaskType taskType = BackgroundTaskType::connectServer;
    bool operator==(const RemoveBackgroundTaskEvent &) const = default;
    QString toString() const;
};

using BackgroundTaskReport = std::variant<AddBackgroundTaskEvent, RemoveBackgroundTaskEvent>;
// What a job calls whenever its entry is created, changes or ends.
using ReportFunction = std::function<void(const BackgroundTaskReport &)>;
