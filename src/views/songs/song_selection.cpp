/*
 * Runs the actions on the selected songs of a list as coroutines: check that something is
 * selected, read the selected songs, show a dialog, wait for it to close and leave selection mode.
 * The list is held by a QPointer because it can be destroyed while a coroutine is suspended, so it
 * is tested again after each wait before it is used. The dialog host is a plain reference and must
 * outlive the whole action.
 */
#include "views/songs/song_selection.h"

#include "views/download/download_services.h"
#include "views/songs/delete_file_dialog.h"
#include "views/toast_host.h"

#include <QCoreApplication>

namespace {
QStringList itemIdsOf(const QList<SongRecord> &songs)
{
    QStringList ids;
    for (const SongRecord &song : songs)
        ids << song.id;
    return ids;
}

// With nothing selected: the notice, and the list stays in selection mode.
bool noneSelected(const QPointer<SongListController> &list)
{
    // A list that is gone counts as nothing selected, so callers may use the pointer without a
    // null test of their own until their first wait.
    if (list && list->selectedCount() > 0)
        return false;
    showNotice(SongSelection::pleaseSelectText());
    return true;
}

void leaveSelection(const QPointer<SongListController> &list)
{
    // The call flips the mode, so it is made only while the mode is on; the list may also have
    // gone while the dialog was open.
    if (list && list->selectionMode())
        list->toggleMultiSelect();
}
} // namespace

namespace SongSelection {

QString pleaseSelectText()
{
    return QCoreApplication::translate("SongSelection", "Please select");
}

QCoro::Task<void> addSelectedToPlaylist(QPointer<SongListController> list, DialogHost &host)
{
    if (noneSelected(list))
        co_return;
    // Selecting all rows covers only the loaded ones while more pages remain. Page size 0 asks for
    // the whole list and has to be set before the reload.
    if (list->isAllSelected() && list->hasMore()) {
        showLoading();
        list->setPageSize(0);
        co_await list->reload();
        // Comes before the test of the list, so the loading layer also goes when the list was
        // destroyed during the reload.
        dismissLoading();
        if (!list)
            co_return;
        // The reload brought in rows that were not there when the user selected all, so the
        // selection is made again before it is read.
        list->selectAll();
    }
    const QList<SongRecord> selected = co_await list->readSelectedSongs();
    if (!list)
        co_return;
    const QStringList ids = itemIdsOf(selected);
    DialogHost::Result result = host.show(
        DialogContent{QStringLiteral("AddToPlaylistDialog"), {{QStringLiteral("songIds"), ids}}});
    co_await wait(result);
    leaveSelection(list);
}

QCoro::Task<void> deleteSelected(QPointer<SongListController> list, DialogHost &host)
{
    if (noneSelected(list))
        co_return;
    const QList<SongRecord> selected = co_await list->readSelectedSongs();
    if (!list)
        co_return;
    // The dialog object lives in the coroutine's frame and so lasts until the wait on it has
    // ended.
    const DeleteFileDialog dialog{selected};
    co_await dialog.show(host);
    leaveSelection(list);
}

QCoro::Task<void> downloadSelected(QPointer<SongListController> list, DialogHost &host)
{
    if (noneSelected(list))
        co_return;
    const QList<SongRecord> songs = co_await list->readSelectedSongs();
    if (!list)
        co_return;
    DialogHost::Result result = showDownloadDialog(host, songs);
    co_await wait(result);
    leaveSelection(list);
}

QCoro::Task<void> unfavouriteSelected(
    QPointer<SongListController> list, DialogHost &host, SetFavourite setFavourite)
{
    if (noneSelected(list))
        co_return;
    const QList<SongRecord> songs = co_await list->readSelectedSongs();
    if (!list)
        co_return;
    QStringList ids;
    for (const SongRecord &song : songs) {
        // Songs that are not favourites are passed over. If none is left, confirmUnfavourite
        // returns without asking and selection mode is still left.
        if (song.starred)
            ids << song.id;
    }
    co_await confirmUnfavourite(songs, ids, host, std::move(setFavourite));
    leaveSelection(list);
}

QString unfavouriteQuestion(const QList<SongRecord> &songs, const QStringList &itemIds)
{
    QString title;
    for (const SongRecord &song : songs) {
        // The title comes from the song with the first id; value(0) yields an empty string for an
        // empty id list instead of failing, and the title stays empty when no song matches.
        if (song.id == itemIds.value(0)) {
            title = song.title;
            break;
        }
    }
    if (itemIds.size() >= 2)
        title += QCoreApplication::translate(
            "SongSelection", " and %n more songs", nullptr, int(itemIds.size()));
    return QCoreApplication::translate(
        "SongSelection", "Are you sure you want to remove %1 from favorites?")
        .arg(title);
}

// The lists and the callback are taken by value, so the coroutine owns them across its waits, even
// when the caller's copies are gone.
QCoro::Task<void> confirmUnfavourite(
    QList<SongRecord> songs, QStringList itemIds, DialogHost &host, SetFavourite setFavourite)
{
    if (itemIds.isEmpty())
        co_return;
    ConfirmDialog dialog;
    dialog.type = DialogType::warning;
    dialog.title = QCoreApplication::translate("SongSelection", "Warning");
    dialog.message = unfavouriteQuestion(songs, itemIds);
    dialog.confirmText = QCoreApplication::translate("SongSelection", "Confirm");
    dialog.cancelText = QCoreApplication::translate("SongSelection", "Cancel");
    const ConfirmOutcome outcome = co_await confirm(host, dialog);
    // An empty std::function throws when called, so it is tested together with the answer.
    if (!outcome.confirmed || !setFavourite)
        co_return;
    showLoading();
    co_await setFavourite(false, itemIds, false);
    dismissLoading();
}

} // namespace SongSelection
