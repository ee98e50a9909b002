/*
 * Builds the strings and the star value of a song row from the song record alone and keeps no
 * state. The badge and the duration text share one test, songHasUnknownDuration, so that a song
 * without a duration says so in one of the two places and not in both. Optional fields are tested
 * before they are read, and a part without a value is mostly left out rather than shown empty.
 */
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
        parts << QString::number(bitRateKbps(song.bitRate)) + QLatin1Char('K');
    if (song.localInfo && song.localInfo->cachedFileSize)
        parts << formatFileSize(double(*song.localInfo->cachedFileSize), 0);
    return parts.join(QLatin1Char(' '));
}

// 320,000 becomes (320,000 + 500) / 1000 = 320, the 500 rounding to the nearest; 320 and exactly
// 10,000 pass unchanged.
qint64 bitRateKbps(qint64 bitRate)
{
    // Some servers (supysonic) send bit/s where the API says kbit/s; no audio stream reaches
    // 10,000 kbit/s, so such a value is read as bit/s.
    return bitRate > 10'000 ? (bitRate + 500) / 1000 : bitRate;
}

QString songDurationText(const SongRecord &song)
{
    // With a size but no duration the badge shows its usual parts, so the notice has to come from
    // here.
    if (song.duration <= 0)
        return songHasUnknownDuration(song) ? QString() : unknownDurationText();
    // 3725 s gives "1:02:05" and 65 s gives "1:05": the leading unit is not padded, the later ones
    // have two digits.
    const qint64 s = song.duration;
    if (s >= 3600)
        return QStringLiteral("%1:%2:%3")
            .arg(s / 3600)
            .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
            .arg(s % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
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

// Scales the rating to stars and rounds up: 7 with divisor 2 is 3.5 and gives 4, while exactly 4
// stays 4. A divisor of 0 or less counts as 1, which avoids a division by zero.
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
