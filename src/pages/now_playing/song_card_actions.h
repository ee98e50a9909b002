#pragma once

#include "playback/page_info.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// What the cells of a TV song card open: the song's information page, its album's songs page
// and its artist's page.
class SongCardActions : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    using QObject::QObject;

    Q_INVOKABLE static void openSongInfo(const QString &songId);
    Q_INVOKABLE static void openAlbum(const QString &albumId, const QString &album, int year);
    // `closePage`: the card stands on a page of its own, which goes first.
    Q_INVOKABLE void openArtist(const QString &songId, bool closePage);

    // The album's songs page: "year: " and the year, "Unknown" for 1970 and earlier (a queue
    // entry without a year carries 1970).
    static PageInfo albumPageInfo(const QString &albumId, const QString &album, int year);

private:
    static QCoro::Task<void> showArtist(QString songId);
};
