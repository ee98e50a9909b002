#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

// What the rows of a TV song card open: the song's information page, its album's song list,
// its artists' page. Each names the song by the ids its card shows.
class SongCardActions : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    // The app's router unless a test gives its own.
    explicit SongCardActions(QObject *parent = nullptr);
    SongCardActions(std::function<void(const QString &location)> push, QObject *parent = nullptr);

    // The location of the album's song list: "year: " and the year when it is above 1970,
    // else "year: Unknown" (a queue item knows no missing year: it says 1970).
    static QString albumLocation(const QString &album, const QString &albumId, qint64 year);

    // "/song_info" of the song (its id on the server); nothing without an id.
    Q_INVOKABLE void openSongInfo(const QString &itemId) const;
    Q_INVOKABLE void openAlbum(const QString &album, const QString &albumId, qint64 year) const;
    // The artists' page of the song (its id on the server).
    Q_INVOKABLE void openArtists(const QString &itemId) const;

private:
    std::function<void(const QString &location)> m_push;
};
