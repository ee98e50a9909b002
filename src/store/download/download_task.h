#pragma once

#include "service/model/enums.h"
#include "service/model/song_record.h"
#include "store/database.h"

#include <QDateTime>
#include <QString>

// The status word of a downloads row, in the app's language.
QString downloadStatusLabel(DownloadStatus status);
// The name of a quality in the download dialog and the quality settings.
QString audioQualityLabel(AudioQuality quality);

// One entry of the download queue, one "download_task" row; the fields are the columns.
struct DownloadTask
{
    QString _id; // the song's row key; one task per song
    QString title; // the file's base name without suffix
    AudioQuality quality = AudioQuality::origin;
    // Stays "" in the table: the address carries credentials and is built for each attempt.
    QString download_url;
    QString suffix;
    QDateTime create_time;
    qint64 downloaded_bytes = 0;
    qint64 total_bytes = 0; // -1: the answer has no length
    DownloadStatus download_status = DownloadStatus::pending;

    RowValues toRow() const;
    static DownloadTask fromRow(const SqlRow &row);
    DownloadTask withStatus(DownloadStatus status) const;
    // A new pending task for the song; `transcode` names the suffix unless the song is taken at
    // origin quality and has a suffix of its own.
    static DownloadTask forSong(
        const SongRecord &song, AudioQuality quality, AudioFormat transcode);

    bool operator==(const DownloadTask &) const = default;
    QString toString() const;
};

// The last component of a server path ("\" read as "/") without its extension.
QString fileBaseName(const QString &path);
// One safe file-name component made of the title and the suffix: no separators, NUL or control
// characters, never "." or "..", at most 200 bytes; the suffix letters and digits only (at most
// 10), else "mp3".
QString downloadFileName(const QString &title, const QString &suffix);
// The file suffix for an answer's Content-Type, or none for a type that names no audio format.
std::optional<QString> suffixForContentType(const QString &contentType);
