#pragma once

#include "service/model/entities.h"
#include "service/model/enums.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>

// The file name extensions a type reads: m3u8 reads "m3u" and "m3u8".
QStringList playlistFileExtensions(PlaylistFileType type);

struct PlaylistEntry
{
    QString title;
    std::optional<QString> artist;
    std::optional<QString> path;
    bool operator==(const PlaylistEntry &) const = default;
};

struct PlaylistFile
{
    std::optional<QString> name; // only M3U files carry one
    QList<PlaylistEntry> entries;
    bool operator==(const PlaylistFile &) const = default;
};

// A playlist file that cannot be read: not UTF-8, or a malformed M3U line. Nothing of it is
// returned.
class PlaylistFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Reads playlist files into entries and turns a playlist's songs into the lines of a file.
class PlaylistFileService
{
public:
    virtual ~PlaylistFileService() = default;

    // By extension, in any letter case: "m3u" and "m3u8" the M3U service, "txt" the text
    // service, none for anything else.
    static std::unique_ptr<PlaylistFileService> forExtension(const QString &extension);

    virtual PlaylistFileType type() const = 0;
    // Throws PlaylistFileError.
    PlaylistFile readPlaylist(const QString &filePath) const;
    virtual PlaylistFile parse(const QByteArray &bytes) const = 0;
    // Written joined with "\n", without a line break after the last line.
    virtual QStringList playlistLines(const QString &name, const QList<Song> &songs) const = 0;
};

class M3uPlaylistFileService final : public PlaylistFileService
{
public:
    PlaylistFileType type() const override { return PlaylistFileType::m3u8; }
    PlaylistFile parse(const QByteArray &bytes) const override;
    QStringList playlistLines(const QString &name, const QList<Song> &songs) const override;
};

class TxtPlaylistFileService final : public PlaylistFileService
{
public:
    PlaylistFileType type() const override { return PlaylistFileType::txt; }
    PlaylistFile parse(const QByteArray &bytes) const override;
    QStringList playlistLines(const QString &name, const QList<Song> &songs) const override;
};

// The text after the last "." of a file name, the whole name when it has none.
QString fileExtensionOf(const QString &fileName);

// The export's file name: the playlist name made safe for a file name (no "/", "\", "..",
// NUL or control characters), ".", and the type's name; at most 200 bytes in all.
QString playlistFileName(const QString &playlistName, PlaylistFileType type);

// Writes the lines joined with "\n" through a temporary file renamed into place; false (and a
// log line) when the file cannot be written.
bool writePlaylistFile(const QString &filePath, const QStringList &lines);
