#pragma once

#include "store/tables/playlist_table.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QtQml/qqmlregistration.h>

// The rows of the custom playlist order page: the playlists in their current order; a drag
// moves a row, the drop stores the whole order (places 1 to n) in the local store only.
class PlaylistReorderModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)

public:
    enum Role { NameRole = Qt::UserRole + 1, KeyRole };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    bool loaded() const { return m_loaded; }
    const QList<PlaylistRecord> &items() const { return m_items; }

    // The playlists of the current server in the order the store gives them.
    Q_INVOKABLE void load();
    QCoro::Task<void> loadNow();
    // The dragged row takes the place of row `to`.
    Q_INVOKABLE void move(int from, int to);
    // The drag ended: the order shown is stored.
    Q_INVOKABLE void finish();
    QCoro::Task<void> finishNow();
    // "This operation only takes effect locally".
    Q_INVOKABLE void showTips() const;

Q_SIGNALS:
    void loadedChanged();

private:
    QList<PlaylistRecord> m_items;
    bool m_loaded = false;
};
