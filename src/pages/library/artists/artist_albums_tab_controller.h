#pragma once

#include "store/tables/album_table.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

// The "Albums" tab of an artist's page: every album of the artist at once, newest year first.
class ArtistAlbumsTabController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString artistId READ artistId WRITE setArtistId NOTIFY artistIdChanged)
    // {title, subtitle (the year or "Unknown"), songCount, itemId, serverId, coverArtId}.
    Q_PROPERTY(QVariantList albums READ albumRows NOTIFY albumsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY albumsChanged)

public:
    explicit ArtistAlbumsTabController(QObject *parent = nullptr);

    QString artistId() const { return m_artistId; }
    // Takes the artist and loads its albums once.
    void setArtistId(const QString &id);
    const QList<AlbumRecord> &albums() const { return m_albums; }
    QVariantList albumRows() const;
    bool loading() const { return m_loading; }

    // The order of the tab: year descending (none counts as 0), then the title's sort key
    // descending (none counts as "" on either side). A strict weak ordering.
    static bool albumBeforeByYear(const AlbumRecord &a, const AlbumRecord &b);

    QCoro::Task<void> load();
    Q_INVOKABLE void openAlbum(int row) const;

Q_SIGNALS:
    void artistIdChanged();
    void albumsChanged();

private:
    QString m_artistId;
    QList<AlbumRecord> m_albums;
    bool m_loading = false;
};
