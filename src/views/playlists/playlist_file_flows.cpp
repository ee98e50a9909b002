/*
 * Imports a playlist file into a server playlist and exports a playlist's songs to a file. An
 * import asks first, picks and reads the file, matches its entries against the songs in the
 * library database, and only then creates or changes a playlist on the server; the store and
 * sidebar follow through PlaylistActions. An export uses the dialog's two buttons as the choice of
 * format and involves no server. Both get their path from one installed picker function, so
 * setFilePicker must have run first or each flow ends as if the user had cancelled.
 */
#include "views/playlists/playlist_file_flows.h"

#include "core/async/error_text.h"
#include "core/log/app_logger.h"
#include "playback/playlist_files.h"
#include "service/music_service.h"
#include "service/music_service_hub.h"
#include "store/library_database.h"
#include "store/tables/local_song_table.h"
#include "store/tables/song_table.h"
#include "views/dialog_host.h"
#include "views/playlists/playlist_actions.h"
#include "views/toast_host.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <exception>

namespace {
const QString kImportTag = QStringLiteral("MusicKitProvider");

// Returns a reference to a function-local static, so that setFilePicker can assign through it and
// pickFile sees the result. It is created at first use, which makes it independent of the start-up
// order of other globals.
PlaylistFileFlows::FilePicker &installedPicker()
{
    static PlaylistFileFlows::FilePicker picker;
    return picker;
}

std::optional<QString> pickFile(const PlaylistFilePick &pick)
{
    const PlaylistFileFlows::FilePicker &picker = installedPicker();
    if (!picker)
        return std::nullopt;
    std::optional<QString> path = picker(pick);
    // An empty path means the same as no path, so callers have one case of "nothing picked" to
    // test.
    if (path && path->isEmpty())
        path.reset();
    return path;
}

// "%" and "_" of a name are letters, not wildcards.
QString escapedForLike(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        // The backslash is escaped too, since the query names it as the escape character: "50%_a"
        // becomes "50\%\_a".
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

// The read file, or none when it cannot be read (logged).
std::optional<PlaylistFile> readPlaylistFile(const QString &path)
{
    const std::unique_ptr<PlaylistFileService> reader
        = PlaylistFileService::forExtension(fileExtensionOf(QFileInfo(path).fileName()));
    // An extension without a reader gives a file with no entries, not none. The import then says
    // "No song found", while none is kept for a failed read and leads to "Import Failed".
    if (!reader)
        return PlaylistFile{};
    try {
        return reader->readPlaylist(path);
    } catch (const std::exception &e) {
        logError(kImportTag, QStringLiteral("读取歌单文件失败：") + QString::fromUtf8(e.what()));
    }
    return std::nullopt;
}

// A server call that may throw: false and a log line instead.
QCoro::Task<bool> changeAccepted(std::shared_ptr<MusicService> service, PlaylistChange change)
{
    try {
        co_return co_await service->changePlaylistItems(change);
    } catch (...) {
        logError(
            kImportTag, QStringLiteral("导入歌单失败：") + errorText(std::current_exception()));
    }
    co_return false;
}

QCoro::Task<std::optional<QString>> createdPlaylist(
    std::shared_ptr<MusicService> service, QString name)
{
    try {
        CreatePlaylistRequest request;
        request.name = name;
        std::optional<QString> id = co_await service->createPlaylist(request);
        // An empty id falls through to the same answer as an exception: no playlist was created.
        if (id && !id->isEmpty())
            co_return id;
    } catch (...) {
        logError(
            kImportTag, QStringLiteral("创建歌单失败：") + errorText(std::current_exception()));
    }
    co_return std::nullopt;
}
} // namespace

namespace PlaylistFileFlows {

void setFilePicker(FilePicker picker)
{
    installedPicker() = std::move(picker);
}

QCoro::Task<QList<SongRecord>> findSongsForPlaylistEntry(
    std::optional<QString> artist, std::optional<QString> path, QString serverId, QString title)
{
    auto db = requireLibraryDatabase();
    // The left join keeps songs that have no local_song row; an inner join would limit the
    // matching to those that have one.
    QString sql = QStringLiteral("select a.*, ") + localSongColumns(QStringLiteral("b"))
        + QStringLiteral(" from song a left join local_song b on a._id = b._id where ");
    // An entry without a path matches by title only: a NULL path never equals a stored one.
    const QVariant pathValue = path ? QVariant(*path) : QVariant(QMetaType(QMetaType::QString));
    QVariantList params;
    // Both branches must append their parameters in the order of the question marks: path, then
    // artist if there is one, then title, then server. A path match alone is enough; without it
    // the title must match, and the artist as well when the entry names one.
    if (!artist) {
        sql += QStringLiteral("(a.path = ? or a.title = ?) and a.server_id = ?");
        params << pathValue << QVariant(title) << QVariant(serverId);
    } else {
        sql += QStringLiteral(
            "(a.path = ? or (a.artist like ? escape '\\' and a.title = ?)) and a.server_id = ?");
        // The pattern looks for the name between slashes, so it matches one whole artist of
        // several: "B" is found in "/A/B/", while "Bo" is not found in "/Bob/".
        params << pathValue
               << QVariant(QStringLiteral("%/") + escapedForLike(*artist) + QStringLiteral("/%"))
               << QVariant(title) << QVariant(serverId);
    }
    co_return co_await db->queryAs(sql, params, songRecordFromRow);
}

QCoro::Task<void> importPlaylistFile(std::optional<QString> playlistId)
{
    // Every local of this coroutine lives at its top level (g++ 12).
    const std::shared_ptr<MusicService> service = currentMusicService();
    DialogHost *host = DialogHost::currentSlot();
    if (!service) {
        showWarningToast(
            QCoreApplication::translate("SongMenu", "Not connected to the music service"));
        co_return;
    }
    if (!host)
        co_return;
    ConfirmDialog ask;
    ask.type = DialogType::info;
    ask.title = QCoreApplication::translate("PlaylistFileFlows", "Info");
    ask.message = QCoreApplication::translate("PlaylistFileFlows",
        "Before importing the playlist, please ensure that the server data is "
        "fully synchronized to the local");
    ask.confirmText = QCoreApplication::translate("PlaylistFileFlows", "Continue");
    ask.cancelText = QCoreApplication::translate("PlaylistFileFlows", "Cancel");
    const ConfirmOutcome outcome = co_await confirm(*host, ask);
    if (!outcome.confirmed)
        co_return;
    // From here on each way out has to call dismissLoading() before it returns, or the loading
    // display stays up.
    showLoading();
    PlaylistFilePick pick;
    pick.title = QCoreApplication::translate("SongListPage", "Import Playlist");
    pick.extensions = {QStringLiteral("m3u"), QStringLiteral("m3u8"), QStringLiteral("txt")};
    // The picker is called directly, not awaited, so this coroutine goes on only once it has
    // returned a path or none.
    const std::optional<QString> path = pickFile(pick);
    if (!path) {
        dismissLoading();
        showNotice(QCoreApplication::translate("PlaylistFileFlows", "No file selected"));
        co_return;
    }
    const std::optional<PlaylistFile> file = readPlaylistFile(*path);
    if (!file) {
        dismissLoading();
        showErrorToast(QCoreApplication::translate("PlaylistFileFlows", "Import Failed"));
        co_return;
    }
    if (file->entries.isEmpty()) {
        dismissLoading();
        showNotice(QCoreApplication::translate("PlaylistFileFlows", "No song found"));
        co_return;
    }
    // The songs are found first: a file that matches nothing changes nothing on the server.
    const QString serverId = service->config().id;
    QStringList songIds;
    for (const PlaylistEntry &entry : file->entries) {
        const QList<SongRecord> found
            = co_await findSongsForPlaylistEntry(entry.artist, entry.path, serverId, entry.title);
        // Only the first match is used, so one entry adds at most one song. The query sets no
        // order, so which of several matches comes first is not fixed. Entries without a match are
        // logged and skipped; the rest keep the order of the file.
        if (!found.isEmpty())
            songIds << found.first().id;
        else
            logTrace(kImportTag, QStringLiteral("未找到歌曲：") + entry.title);
    }
    logDebug(kImportTag,
        QStringLiteral("共匹配到") + QString::number(songIds.size()) + QStringLiteral("首歌曲"));
    if (songIds.isEmpty()) {
        dismissLoading();
        showNotice(QCoreApplication::translate("PlaylistFileFlows", "No song found"));
        co_return;
    }
    // Kept apart from playlistId, which goes on telling whether the playlist existed before the
    // import; the steps after the change depend on that.
    std::optional<QString> target = playlistId;
    if (!target) {
        // The file's own name wins unless it is blank. Otherwise the file name without its last
        // extension is used: "road.trip.m3u8" gives "road.trip".
        const QString name = file->name && !file->name->trimmed().isEmpty()
            ? *file->name
            : QFileInfo(*path).completeBaseName();
        target = co_await createdPlaylist(service, name);
    }
    if (!target) {
        dismissLoading();
        showErrorToast(QCoreApplication::translate("PlaylistFileFlows", "Import Failed"));
        co_return;
    }
    PlaylistChange change;
    change.playlistId = *target;
    change.songIdsToAdd = songIds;
    const bool done = co_await changeAccepted(service, change);
    dismissLoading();
    if (!done) {
        // The exact cause is in the log from changeAccepted; an answer of false without an
        // exception leaves no log line there.
        showErrorToast(QCoreApplication::translate("PlaylistFileFlows", "Import Failed"));
        // A playlist made for the import stays on the server, empty: the sidebar shows it.
        if (!playlistId)
            co_await PlaylistActions::loadPlaylists(false);
        co_return;
    }
    showSuccessToast(QCoreApplication::translate("PlaylistFileFlows", "Import Success"));
    // An existing playlist is read again so that its new songs and count are announced; a new one
    // only has to appear in the sidebar.
    if (playlistId)
        co_await PlaylistActions::refreshPlaylistRecord(*target);
    else
        co_await PlaylistActions::loadPlaylists(false);
}

QCoro::Task<void> exportPlaylist(QString playlistName, QList<SongRecord> songs)
{
    DialogHost *host = DialogHost::currentSlot();
    if (!host)
        co_return;
    ConfirmDialog ask;
    ask.type = DialogType::info;
    ask.title = QCoreApplication::translate("SongListPage", "Export Playlist");
    ask.message = QCoreApplication::translate(
        "PlaylistFileFlows", "Please select the playlist format to export");
    // The labels stand for formats here, not for yes and no: confirm picks .m3u8 and cancel picks
    // .txt.
    ask.confirmText = QStringLiteral(".m3u8");
    ask.cancelText = QStringLiteral(".txt");
    const QVariant answer = co_await wait(host->show(ask.content(), true, true));
    // Because the cancel button is a real answer, leaving the dialog without a choice has to be
    // told apart by type: only a bool is a choice, anything else ends the export without a
    // message.
    if (answer.typeId() != QMetaType::Bool)
        co_return;
    const PlaylistFileType type = answer.toBool() ? PlaylistFileType::m3u8 : PlaylistFileType::txt;
    PlaylistFilePick pick;
    pick.save = true;
    pick.title = ask.title;
    // The extensions and the suggested name are derived from the same type as the writer below, so
    // the file offered and the lines written agree in format.
    pick.extensions = playlistFileExtensions(type);
    pick.suggestedName = playlistFileName(playlistName, type);
    const std::optional<QString> path = pickFile(pick);
    if (!path)
        co_return;
    const std::unique_ptr<PlaylistFileService> writer = PlaylistFileService::forExtension(
        type == PlaylistFileType::m3u8 ? QStringLiteral("m3u8") : QStringLiteral("txt"));
    // The writer takes plain Song values, so the records are converted into a list of their own
    // first.
    const QList<Song> plain(songs.cbegin(), songs.cend());
    const QStringList lines = writer ? writer->playlistLines(playlistName, plain) : QStringList();
    // Success is reported only once the write has answered true; a failed write shows the error
    // toast and adds no log line here.
    if (writePlaylistFile(*path, lines)) {
        logInfo(QStringLiteral("FileHelper"), QStringLiteral("文件已保存至：") + *path);
        showSuccessToast(QCoreApplication::translate("PlaylistFileFlows", "Export Success"));
    } else {
        showErrorToast(QCoreApplication::translate("PlaylistFileFlows", "Export Failed"));
    }
}

} // namespace PlaylistFileFlows
