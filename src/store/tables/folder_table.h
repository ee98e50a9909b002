#pragma once

#include "service/model/list_filter.h"
#include "service/model/song_record.h"
#include "store/database.h"

#include <QCoroTask>

#include <optional>

// Table "folder": the folder levels derived from song paths. Reads build their records on the
// database thread; without an open database the operations fail with a DatabaseError.

// One "folder" row: a folder level derived from song paths.
struct Folder
{
    QString _id;
    QString serverId;
    QString serverType;
    QString sectionId;
    QString folderName;
    std::optional<QString> folderNameAlpha;
    QString folderPath;
    std::optional<QString> parentId;

    static Folder fromRow(const SqlRow &row);
    RowValues toRow() const;
    bool operator==(const Folder &) const = default;
};

// The directory of a song path as its folders name it ("/" first, "/" separators, no file
// name); empty for a song without a path.
QString directoryOfPath(const std::optional<QString> &songPath);
// The folder levels of one song path, root first (the rows saveFoldersOfSongs writes).
QList<Folder> foldersOfPath(const SongRecord &song);
// Folders from song paths: writes the folder rows of every song and sets each song's folder id.
QCoro::Task<QList<SongRecord>> saveFoldersOfSongs(QList<SongRecord> songs);
QCoro::Task<qint64> saveFolderRow(Folder folder);
QCoro::Task<qint64> deleteFoldersOfServer(QString serverId, std::optional<QString> sectionId = {});
QCoro::Task<std::optional<Folder>> folderById(QString id);
// With a folder filter: its children (a keyword filter narrows by name); without: the root
// folders of every server, keyword ignored.
QCoro::Task<QList<Folder>> foldersUnder(QList<ListFilter> filters);
