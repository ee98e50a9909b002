/*
 * Turns song paths into a tree of folder rows and reads that tree back. foldersOfPath splits the
 * directory found by directoryOfPath into levels, root first, and gives each level an id made of
 * server, section and path, with its parent's id beside it. saveFoldersOfSongs inserts those
 * levels and hands the songs back carrying the id of their deepest level. foldersUnder walks down
 * the tree through parent_id, so writing and browsing depend on the same id format.
 */
#include "store/tables/folder_table.h"

#include "core/util/pinyin.h"
#include "store/library_database.h"
#include "store/list_clauses.h"
#include "store/tables/row_columns.h"
#include "store/tables/table_statements.h"

// g++ 12 may destroy temporaries of a co_await expression twice: every argument of an awaited
// call below is a named local.

namespace {
// SQLite's LIKE has no escape character unless the statement names one. With this clause, a
// backslash in the bound pattern makes a following % or _ match literally.
const QString kEscape = QStringLiteral(" escape '\\'");
} // namespace

Folder Folder::fromRow(const SqlRow &row)
{
    Folder f;
    f._id = requiredText(row, QStringLiteral("_id"));
    f.serverId = requiredText(row, QStringLiteral("server_id"));
    f.serverType = requiredText(row, QStringLiteral("server_type"));
    f.sectionId = requiredText(row, QStringLiteral("section_id"));
    f.folderName = requiredText(row, QStringLiteral("folder_name"));
    f.folderNameAlpha = optionalText(row, QStringLiteral("folder_name_alpha"));
    f.folderPath = requiredText(row, QStringLiteral("folder_path"));
    f.parentId = optionalText(row, QStringLiteral("parent_id"));
    return f;
}

RowValues Folder::toRow() const
{
    return {
        {QStringLiteral("_id"), _id},
        {QStringLiteral("server_id"), serverId},
        {QStringLiteral("server_type"), serverType},
        {QStringLiteral("section_id"), sectionId},
        {QStringLiteral("folder_name"), folderName},
        {QStringLiteral("folder_name_alpha"), textOrNull(folderNameAlpha)},
        {QStringLiteral("folder_path"), folderPath},
        {QStringLiteral("parent_id"), textOrNull(parentId)},
    };
}

QString directoryOfPath(const std::optional<QString> &songPath)
{
    if (!songPath || songPath->isEmpty())
        return {};
    // Separators are unified and a leading slash is added before the cut, so the search below
    // finds at least one slash. "Music\A\s.mp3" becomes "/Music/A/s.mp3" and yields "/Music/A"; a
    // bare "s.mp3" becomes "/s.mp3", where the slash is at 0, and yields "/".
    QString path = *songPath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QList<Folder> foldersOfPath(const SongRecord &song)
{
    QList<Folder> folders;
    const QString directory = directoryOfPath(song.path);
    if (directory.isEmpty())
        return folders;
    // The root is put in by hand because SkipEmptyParts drops the empty part before the leading
    // slash. "/Music/A" gives the components "/", "Music" and "A".
    QStringList components{QStringLiteral("/")};
    for (const QString &part : directory.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        components << part;

    // Server and section are part of the id, so equal paths in two sections stay separate rows.
    // For server "s1" and section "2" the levels of "/Music/A" are "s1_2_/", "s1_2_/Music" and
    // "s1_2_/Music/A".
    const QString prefix = song.serverId + QLatin1Char('_') + song.sectionId + QLatin1Char('_');
    QString soFar;
    for (qsizetype j = 0; j < components.size(); ++j) {
        const QString &c = components.at(j);
        // Kept before soFar grows, since it becomes the path part of this level's parent id.
        const QString previous = soFar;
        if (j == 0)
            soFar = c;
        else if (soFar.endsWith(QLatin1Char('/')))
            soFar = soFar + c;
        else
            soFar = soFar + QLatin1Char('/') + c;
        Folder f;
        f._id = prefix + soFar;
        f.serverId = song.serverId;
        f.serverType = song.serverType;
        f.sectionId = song.sectionId;
        f.folderName = c;
        f.folderNameAlpha = shortPinyin(padDigitRuns(c)).toUpper();
        f.folderPath = soFar;
        // The root level keeps an empty parent, which foldersUnder looks for as its starting
        // point.
        if (j > 0)
            f.parentId = prefix + previous;
        folders << f;
    }
    return folders;
}

QCoro::Task<qint64> saveFolderRow(Folder folder)
{
    auto db = requireLibraryDatabase();
    const QString table = QStringLiteral("folder");
    const RowValues row = folder.toRow();
    co_return co_await db->insert(table, row, ConflictResolution::ignore);
}

QCoro::Task<QList<SongRecord>> saveFoldersOfSongs(QList<SongRecord> songs)
{
    auto db = requireLibraryDatabase();
    // The levels (with their pinyin keys) are worked out on the database thread too.
    auto job = [songs = std::move(songs)](DatabaseConnection &c) mutable {
        const QString table = QStringLiteral("folder");
        for (SongRecord &song : songs) {
            const QList<Folder> folders = foldersOfPath(song);
            for (const Folder &folder : folders) {
                const RowValues row = folder.toRow();
                // Songs in one album repeat the same levels, so an existing row is ignored rather
                // than treated as an error.
                c.execute(insertSql(table, row, ConflictResolution::ignore), rowParams(row));
            }
            // Levels run from the root down, so the last one is the folder that directly holds the
            // song. A song without a path keeps the folder id it came with.
            if (!folders.isEmpty())
                song.folderId = folders.last()._id;
        }
        return songs;
    };
    co_return co_await db->transaction(std::move(job));
}

QCoro::Task<qint64> deleteFoldersOfServer(QString serverId, std::optional<QString> sectionId)
{
    const QString table = QStringLiteral("folder");
    co_return co_await deleteRowsOfServer(table, serverId, sectionId);
}

QCoro::Task<std::optional<Folder>> folderById(QString id)
{
    auto db = requireLibraryDatabase();
    const QString sql = QStringLiteral("SELECT * FROM folder WHERE _id = ?");
    const QVariantList params{id};
    co_return co_await db->queryFirstAs(sql, params, Folder::fromRow);
}

QCoro::Task<QList<Folder>> foldersUnder(QList<ListFilter> filters)
{
    auto db = requireLibraryDatabase();
    QString sql;
    QVariantList params;
    if (const auto folder = findFilter(filters, FilterType::folder)) {
        sql = QStringLiteral("SELECT * FROM folder WHERE parent_id = ?");
        // The filter's text is compared with parent_id, so it has to be a folder's _id and not its
        // path.
        params << folder->text().value_or(QString());
        if (const auto keyword = findFilter(filters, FilterType::keyword)) {
            // Lower-cased here: SQLite's LOWER only folds A to Z.
            sql += QStringLiteral(" AND LOWER(folder_name) LIKE ?") + kEscape;
            params << containsPattern(keyword->text().value_or(QString()).toLower());
        }
    } else {
        sql = QStringLiteral("SELECT * FROM folder WHERE parent_id is null");
    }
    // SQLite sorts nulls first in ascending order, so folders without a sort key lead the list.
    sql += QStringLiteral(" ORDER BY folder_name_alpha");
    co_return co_await db->queryAs(sql, params, Folder::fromRow);
}
