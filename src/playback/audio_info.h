#pragma once

#include "core/image/color_palette.h"
#include "service/model/cover_art_ref.h"
#include "service/model/song_record.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

// Cover and lyrics of a queue item, filled while it is the current one.
struct AudioArtwork
{
    std::optional<QString> coverFile; // the cover picture on disk
    std::optional<QUrl> coverUri; // its file URI
    std::optional<QUrl> coverUrl; // the remote address it came from
    std::optional<ColorPalette> colours; // the palette of the cover
    QString lyricText; // the saved lyrics when not empty, else the song's own lyric
    qint64 lyricOffsetMs = 0;

    bool operator==(const AudioArtwork &) const = default;
};

// One playable queue item, built from a stored song; known everywhere by the song's store id.
struct AudioInfo
{
    QString serverType;
    QString serverId;
    QString sectionId;
    QString id; // the song's store id
    QString itemId; // the song's id on its server
    QString title;
    std::optional<QString> subtitle;
    QString artists; // names joined with "/"
    QString artistIds;
    std::optional<QString> album;
    std::optional<QString> albumId;
    std::chrono::seconds duration{0};
    QString suffix;
    qint64 year = 1970;
    bool starred = false;
    QString path;
    std::optional<QString> cachedFilePath;
    QString coverArtId;
    std::optional<QString> mediaSourceId;
    std::optional<QString> directUrl; // radio stations only: played as is
    bool addedByRoaming = false; // put into the queue by music roaming
    AudioArtwork artwork;

    static AudioInfo fromSong(const SongRecord &song);

    bool operator==(const AudioInfo &) const = default;
};

// The file suffix of a song: the extension of the last component of its path (letters and
// digits, at most 10), else its own suffix under the same rule, else "mp3". Suffixes end up in
// file names, so a dot in a folder name or a crafted path never becomes one.
QString safeAudioSuffix(const std::optional<QString> &path, const std::optional<QString> &suffix);

// The cover reference of a queue item: its album's cover on a Subsonic server, else its own.
CoverArtRef forQueueItem(const AudioInfo &item);
