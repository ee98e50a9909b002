#pragma once

#include "core/event_bus/app_event_bus.h"
#include "store/song_filters.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

// The duplicate-song tool of one artist: the artist's songs grouped by their normalised
// titles, the groups of two or more listed largest first, the ones opened during this visit
// marked. Deleted songs leave their groups (SongsDeletedEvent) without a reload.
class DuplicateGroupBloc : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The artist as its stored row ("item_id", "name"...), every value as text.
    Q_PROPERTY(QVariantMap artist READ artist WRITE setArtist NOTIFY artistChanged)
    // {name, count (the badge text), viewed, coverItemId, coverArtId, serverId, album, artist}.
    Q_PROPERTY(QVariantList groups READ groupRows NOTIFY groupsChanged)
    // The list-end footer's status: the whole list is shown.
    Q_PROPERTY(int footerStatus READ footerStatus CONSTANT)
    Q_PROPERTY(bool loaded READ loaded NOTIFY groupsChanged)

public:
    explicit DuplicateGroupBloc(QObject *parent = nullptr);

    QVariantMap artist() const { return m_artist; }
    void setArtist(const QVariantMap &artist);
    QVariantList groupRows() const;
    bool loaded() const { return m_loaded; }
    static int footerStatus();
    const QList<SongNameGroup> &groups() const { return m_groups; }
    const QSet<int> &viewedGroups() const { return m_viewed; }
    const QHash<QString, qint64> &albumCounts() const { return m_albumCounts; }

    // Loads and groups the artist's songs.
    QCoro::Task<void> load();
    void markViewed(int row);
    // Marks the group viewed and opens its detail page.
    Q_INVOKABLE void openGroup(int row);

Q_SIGNALS:
    void artistChanged();
    void groupsChanged();

private:
    void dropDeleted(const QStringList &itemIds);

    QVariantMap m_artist;
    QList<SongNameGroup> m_groups;
    QSet<int> m_viewed;
    QHash<QString, qint64> m_albumCounts;
    bool m_loaded = false;
    EventSubscription m_deleted;
};
