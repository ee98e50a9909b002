#pragma once

#include "service/model/entities.h"
#include "service/model/song_record.h"
#include "store/database.h"
#include "store/library_schema.h"

#include <QCoroTask>

#include <memory>
#include <optional>

// Table "album": one row per album of a server section, keyed with the server in the key.

// An album as the store keeps it: the album with the store's own fields.
struct AlbumRecord
{
    Album album;
    QString _id;
    std::optional<QString> cachedCoverArtPath;
    std::optional<QString> cachedCoverArtMd5;
    std::optional<QString> syncId;

    // Every field of the album (sort keys and supportResume too); `_id` gets the default key.
    static AlbumRecord fromAlbum(const Album &album, const std::optional<QString> &syncId = {});
    static AlbumRecord fromRow(const SqlRow &row);
    RowValues toRow() const;

    bool operator==(const AlbumRecord &) const = default;
};

// The accessor of table "album"; the one the store uses lives in `albumDao()`. Reads build
// their records on the database thread.
class AlbumDao : public TableAccessor
{
public:
    explicit AlbumDao(std::shared_ptr<Database> db);
    QCoro::Task<std::optional<AlbumRecord>> findById(QString id);
    QCoro::Task<std::optional<AlbumRecord>> findByItemId(QString itemId, QString serverId);
    QCoro::Task<qint64> save(AlbumRecord record);
    QCoro::Task<int> saveAll(QList<AlbumRecord> records);
    QCoro::Task<bool> deleteById(QString id);
    QCoro::Task<qint64> deleteByServer(QString serverId);
};
// The accessor of the open library database; throws when none is open.
AlbumDao &albumDao();
