#pragma once

#include "store/tables/artist_table.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

// The "Similar" tab of an artist's page: the artists the server names as similar, in its
// order; a row opens that artist's page.
class SimilarArtistsTabController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString artistId READ artistId WRITE setArtistId NOTIFY artistIdChanged)
    // {name, itemId, serverId, artistImageUrl}.
    Q_PROPERTY(QVariantList artists READ artistRows NOTIFY artistsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY artistsChanged)

public:
    explicit SimilarArtistsTabController(QObject *parent = nullptr);

    QString artistId() const { return m_artistId; }
    void setArtistId(const QString &id);
    const QList<ArtistRecord> &artists() const { return m_artists; }
    QVariantList artistRows() const;
    bool loading() const { return m_loading; }

    QCoro::Task<void> loadSimilarArtists();
    Q_INVOKABLE void openArtist(int row) const;

Q_SIGNALS:
    void artistIdChanged();
    void artistsChanged();

private:
    QString m_artistId;
    QList<ArtistRecord> m_artists;
    bool m_loading = false;
};
