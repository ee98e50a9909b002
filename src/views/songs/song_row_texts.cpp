#include "views/songs/song_row_texts.h"

#include "core/util/utils.h"

#include <QCoreApplication>

bool songHasUnknownDuration(const SongRecord &song)
{
    return song.size <= 0 && song.duration <= 0;
}

bool songHasLocalFile(const SongRecord &song)
{
    return song.localInfo && song.localInfo->cachedFilePath
        && !song.localInfo->cachedFilePath->isEmpty();
}

QString unknownDurationText()
{
    return QCoreApplication::translate("SongListTile", "Unknown Duration");
}

QString songInfoBadgeText(const SongRecord &song, bool localMode)
{
    if (songHasUnknownDuration(song))
        return unknownDurationText();
    QStringList parts;
    const QString format = song.cachedFileExtension.value_or(song.suffix.value_or(QString()));
    if (!format.isEmpty())
        parts << format;
    if (!localMode)
        parts << QString::number(song.bitRate) + QLatin1Char('K');
    if (song.localInfo && song.localInfo->cachedFileSize)
        parts << formatFileSize(double(*song.localInfo->cachedFileSize), 0);
    return parts.join(QLatin1Char(' '));
}

QString songArtistsAlbumText(const SongRecord &song)
{
    const QString artists = song.artists.join(QLatin1Char('/'));
    if (!artists.isEmpty() && !song.album.isEmpty())
        return artists + QStringLiteral(" - ") + song.album;
    return artists + song.album;
}

QString songRowLabel(const SongRecord &song, qsizetype row, bool albumMode)
{
    if (albumMode)
        return formatCount(song.track && *song.track > 0 ? *song.track : 1);
    return formatCount(row + 1);
}

int checkedRatingStars(qint64 rating, int divisor)
{
    const double x = double(rating) / double(divisor > 0 ? divisor : 1);
    if (x > 4)
        return 5;
    if (x > 3)
        return 4;
    if (x > 2)
        return 3;
    if (x > 1)
        return 2;
    if (x > 0)
        return 1;
    return 0;
}
