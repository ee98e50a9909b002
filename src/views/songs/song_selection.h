#pragma once

#include "views/dialog_host.h"
#include "views/songs/song_list_controller.h"

#include <QCoroTask>
#include <QPointer>

#include <functional>

// The actions of a list in selection mode. Each acts on the selected song rows, opens its
// dialog and leaves selection mode when the dialog has closed; with nothing selected it only
// shows the notice "Please select" and stays in selection mode.
namespace SongSelection {

// Star or unstar songs by item id (the song actions of the library); answers whether all
// were changed.
using SetFavourite = std::function<QCoro::Task<bool>(bool star, QStringList itemIds, bool notify)>;

// Every song of the list goes in when every row is selected, also the pages not loaded yet.
QCoro::Task<void> addSelectedToPlaylist(QPointer<SongListController> list, DialogHost &host);
QCoro::Task<void> deleteSelected(QPointer<SongListController> list, DialogHost &host);
QCoro::Task<void> downloadSelected(QPointer<SongListController> list, DialogHost &host);
QCoro::Task<void> unfavouriteSelected(
    QPointer<SongListController> list, DialogHost &host, SetFavourite setFavourite);
// Asks about the favourites `itemIds` of `songs` and unstars them on confirmation.
QCoro::Task<void> confirmUnfavourite(
    QList<SongRecord> songs, QStringList itemIds, DialogHost &host, SetFavourite setFavourite);

// The question of the removal for these ids.
QString unfavouriteQuestion(const QList<SongRecord> &songs, const QStringList &itemIds);
QString pleaseSelectText();

} // namespace SongSelection
