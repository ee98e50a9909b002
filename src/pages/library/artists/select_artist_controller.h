#pragma once

#include "core/async/detached.h"
#include "store/tables/artist_table.h"

#include <QCoroTask>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The page that offers a song's or an album's artists and album artists to choose from. It
// reads each artist once, one after another; an artist that is also an album artist is
// listed under the artists only; an artist that cannot be read is left out.
class SelectArtistController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The route's arguments: songId, albumId (none or text), onlyLoadAlbumArtist (none or bool).
    Q_PROPERTY(QVariantMap arguments READ arguments WRITE setArguments NOTIFY argumentsChanged)
    // Each {itemId, name, placeholder, imageUrl, serverId}.
    Q_PROPERTY(QVariantList artists READ artistItems NOTIFY listsChanged)
    Q_PROPERTY(QVariantList albumArtists READ albumArtistItems NOTIFY listsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY listsChanged)

public:
    explicit SelectArtistController(QObject *parent = nullptr);
    ~SelectArtistController() override;

    QVariantMap arguments() const { return m_arguments; }
    void setArguments(const QVariantMap &arguments);
    std::optional<QString> songId() const;
    std::optional<QString> albumId() const;
    std::optional<bool> onlyAlbumArtist() const;

    const QList<ArtistRecord> &artists() const { return m_artists; }
    const QList<ArtistRecord> &albumArtists() const { return m_albumArtists; }
    QVariantList artistItems() const;
    QVariantList albumArtistItems() const;
    bool loading() const { return m_loading; }

    // Reads the song or the album from the store and then its artists.
    Q_INVOKABLE void load() { runDetached(this, loadNow()); }
    QCoro::Task<void> loadNow();
    QCoro::Task<void> loadArtists(QStringList albumArtistIds, QStringList albumArtistNames,
        QStringList artistIds, QStringList artistNames);

    // A tile's tap: the artist's page (`albumArtist` chooses the section).
    Q_INVOKABLE void openArtist(bool albumArtist, int index) const;

Q_SIGNALS:
    void argumentsChanged();
    void listsChanged();

private:
    bool listed(const QString &itemId) const;

    QVariantMap m_arguments;
    QList<ArtistRecord> m_artists;
    QList<ArtistRecord> m_albumArtists;
    bool m_loading = false;
};
