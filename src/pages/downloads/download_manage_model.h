#pragma once

#include "store/download/download_task_bloc.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <memory>

// The downloads page's list: one row per listed task with its position, title and status
// line, fed by the page's own DownloadTaskBloc, which it makes when the page opens and closes
// when the page goes. Its states that stop or start transfers go on to the background-task
// machine.
class DownloadManageModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // The listed tasks that are pending or downloading: Pause All while above 0, else Start All.
    Q_PROPERTY(int activeCount READ activeCount NOTIFY countChanged)

public:
    enum Role { PositionRole = Qt::UserRole + 1, TitleRole, StatusRole, TaskIdRole };

    explicit DownloadManageModel(QObject *parent = nullptr);
    ~DownloadManageModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_fields.tasks.size()); }
    int activeCount() const { return countActiveTasks(m_fields.tasks); }

    // A tap on a row, and Pause All / Start All.
    Q_INVOKABLE void toggle(int row);
    Q_INVOKABLE void toggleAll();
    // A row's cancel button, and Cancel All.
    Q_INVOKABLE void cancel(int row);
    Q_INVOKABLE void cancelAll();

    // The page's state machine (none without a download queue).
    DownloadTaskBloc *bloc() const { return m_bloc.get(); }

Q_SIGNALS:
    void countChanged();

private:
    void onState(const DownloadTaskState &state);

    std::unique_ptr<DownloadTaskBloc> m_bloc;
    DownloadTaskFields m_fields;
};
