#pragma once

#include "store/tables/playlist_table.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

struct MSUser;

// The playlists a user may add songs to: no smart playlists; an administrator sees all, any
// other user only their own; without a known user only playlists without an owner.
QList<PlaylistRecord> changeablePlaylists(
    const QList<PlaylistRecord> &playlists, const std::optional<MSUser> &user);

// The body of the add-to-playlist dialog: "Favorites" and the playlists the user may change,
// the skip-duplicates flag, and what a chosen row does.
class PlaylistSelector : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList songIds READ songIds WRITE setSongIds NOTIFY songIdsChanged)
    // Rows of {playlistId, name, songCount}, in the user's own order.
    Q_PROPERTY(QVariantList playlists READ playlists NOTIFY playlistsChanged)
    Q_PROPERTY(qint64 favouritesCount READ favouritesCount NOTIFY playlistsChanged)
    Q_PROPERTY(bool skipDuplicates READ skipDuplicates WRITE setSkipDuplicates NOTIFY
            skipDuplicatesChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY playlistsChanged)

public:
    using QObject::QObject;

    QStringList songIds() const { return m_songIds; }
    void setSongIds(const QStringList &ids);
    QVariantList playlists() const;
    qint64 favouritesCount() const { return m_favouritesCount; }
    bool skipDuplicates() const { return m_skipDuplicates; }
    void setSkipDuplicates(bool on);
    bool loaded() const { return m_loaded; }

    // The playlists, then the favourites count, then the counts the store lacks.
    Q_INVOKABLE void load();
    // A chosen row: closes the dialog and adds the songs.
    Q_INVOKABLE void addToPlaylist(int row);
    Q_INVOKABLE void addToFavourites();
    // The header's "Create Playlist": the create page with these songs.
    Q_INVOKABLE void createPlaylist();

    QCoro::Task<void> loadNow();
    QCoro::Task<bool> addToPlaylistNow(int row);

Q_SIGNALS:
    void songIdsChanged();
    void playlistsChanged();
    void skipDuplicatesChanged();

private:
    QStringList m_songIds;
    QList<PlaylistRecord> m_playlists;
    qint64 m_favouritesCount = 0;
    bool m_skipDuplicates = false;
    bool m_loaded = false;
};
