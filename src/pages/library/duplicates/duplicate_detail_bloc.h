#pragma once

#include "core/event_bus/app_event_bus.h"
#include "pages/library/duplicates/duplicate_rules.h"

#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

// The copies of one duplicated song side by side: what speaks for keeping each (its tags),
// ordered by the tags' weight, with a ready delete command for each copy's file. Per copy:
// copy the command, play, add to a playlist, delete it, keep it and delete the others, open
// its details.
class DuplicateDetailBloc : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList songIds READ songIds WRITE setSongIds NOTIFY songIdsChanged)
    // {heading, created ("" without a time), tags (labels), command ("" without one), head,
    //  marked, tail (the command split for its highlight), copied, canDelete, itemId}.
    Q_PROPERTY(QVariantList items READ itemRows NOTIFY itemsChanged)
    // The list-end footer's status: the whole list is shown.
    Q_PROPERTY(int footerStatus READ footerStatus CONSTANT)
    Q_PROPERTY(bool loaded READ loaded NOTIFY itemsChanged)

public:
    explicit DuplicateDetailBloc(QObject *parent = nullptr);

    QStringList songIds() const { return m_songIds; }
    void setSongIds(const QStringList &ids);
    const QList<DuplicateItem> &items() const { return m_items; }
    QVariantList itemRows() const;
    bool loaded() const { return m_loaded; }
    static int footerStatus();

    QCoro::Task<void> load();
    Q_INVOKABLE void copyCommand(int row);
    Q_INVOKABLE void play(int row) const;
    Q_INVOKABLE void addToPlaylist(int row);
    Q_INVOKABLE void deleteCopy(int row) const;
    // Deletes every other copy of the song, this one stays.
    Q_INVOKABLE void keep(int row) const;
    Q_INVOKABLE void openInfo(int row) const;

    QCoro::Task<void> addToPlaylistNow(int row);
    QCoro::Task<void> deleteCopyNow(int row) const;
    QCoro::Task<void> keepNow(int row) const;

Q_SIGNALS:
    void songIdsChanged();
    void itemsChanged();

private:
    bool validRow(int row) const { return row >= 0 && row < m_items.size(); }
    void dropDeleted(const QStringList &itemIds);

    QStringList m_songIds;
    QList<DuplicateItem> m_items;
    QSet<QString> m_copied;
    bool m_loaded = false;
    EventSubscription m_deleted;
};
