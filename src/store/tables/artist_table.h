#pragma once

#include "service/model/entities.h"
#include "service/model/song_record.h"
#include "store/database.h"

#include <QCoroTask>

#include <optional>

// Table "artist": one row per artist of a server section. Reads build their records on the
// database thread; without an open database the operations fail with a DatabaseError.

// The artist of a row of table "artist" (the columns without "sync_id").
Artist artistFromRow(const SqlRow &row);

// An artist as the store keeps it: the artist with the store's own fields.
struct ArtistRecord
{
    Artist artist;
    QString _id;
    std::optional<QString> syncId;

    static ArtistRecord fromArtist(const Artist &artist, const std::optional<QString> &syncId = {});
    static ArtistRecord fromRow(const SqlRow &row);
    RowValues toRow() const;

    bool operator==(const ArtistRecord &) const = default;
};

QCoro::Task<std::optional<ArtistRecord>> artistRecordByItemId(QString itemId, QString serverId);
QCoro::Task<qint64> saveArtistRecord(ArtistRecord record);
QCoro::Task<void> saveArtistRecords(QList<ArtistRecord> records);
QCoro::Task<qint64> deleteArtistById(QString id);
QCoro::Task<qint64> deleteArtistsOfServer(QString serverId);
