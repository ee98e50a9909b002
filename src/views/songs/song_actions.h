#pragma once

#include "playback/page_info.h"
#include "service/model/song_record.h"
#include "views/menus/context_menu.h"
#include "views/songs/song_list_controller.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The actions a song list sends to its page: remove the song from the shown playlist, or
// remove the entry of a song whose file is missing.
class SongListAction : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("an enumeration")
public:
    enum Value { removeFromSongList, removeMissingFiles };
    Q_ENUM(Value)
};

// The song actions of the rows, menus and selection bar (the library's song actions, the play
// queue, the dialogs). Each works on the current music service, player and dialog host of the
// app; without them it does what the song actions do without a service.
namespace SongActions {
// Stars or unstars the songs one after another, stopping at the first refusal; on success the
// stored rows follow, the current item is refreshed when it is one of them and, with `notify`,
// SongsChangedEvent carries the rows read back. Answers whether every song was changed.
QCoro::Task<bool> setSongsFavourite(bool star, QStringList itemIds, bool notify = true);
// Reports the song as played now, counts the play in its row and tells the lists.
QCoro::Task<void> markSongPlayed(SongRecord song);
// Removes the server's entry of a missing file (Navidrome); "Operation failed" when the
// server refused or cannot remove one. Answers whether it was removed.
QCoro::Task<bool> removeMissingFile(SongRecord song);
// Sends a rating on the server's own scale (a rating menu's stars × `ratingDivisor`); answers
// the song with it, none when the server refused.
QCoro::Task<std::optional<SongRecord>> setSongRating(SongRecord song, int rating);
// Puts the song behind the current one (or at the end of the queue), then "Operation successful".
QCoro::Task<void> addToQueue(SongRecord song, bool afterCurrent);
// The songs route for a list.
void openSongsPage(const PageInfo &page);
// The album's song list and the song's details page; both close an open dialog first.
void openAlbumSongs(const SongRecord &song);
void openSongInfo(const QString &itemId);
// The artist pages of the song's artists and album artists (one artist opens at once);
// "Failed to get artist info" when the song names none.
void openSongArtists(const SongRecord &song);
} // namespace SongActions

// What QML calls on the rows of a song list.
class SongRowActions : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Settings a row or footer reads when it is built.
    Q_PROPERTY(bool doubleClickToPlay READ doubleClickToPlay CONSTANT)
    Q_PROPERTY(bool powerSaveMode READ powerSaveMode CONSTANT)
    Q_PROPERTY(QString listEndingTips READ listEndingTips CONSTANT)

public:
    using QObject::QObject;

    // The row's context menu (none for a missing song), owned by whoever shows it.
    Q_INVOKABLE ContextMenuModel *tileMenu(SongListController *list, int row) const;
    // The red remove button of missing songs: administrators only, never in TV mode.
    Q_INVOKABLE bool offersRemoveMissing() const;
    // Asks whether to remove the missing song's entry, then sends the action to the list's page.
    Q_INVOKABLE void confirmRemoveMissing(SongListController *list, int row) const;
    Q_INVOKABLE void deleteFile(SongListController *list, int row) const;

    Q_INVOKABLE void addSelectedToPlaylist(SongListController *list) const;
    Q_INVOKABLE void deleteSelected(SongListController *list) const;
    Q_INVOKABLE void downloadSelected(SongListController *list) const;
    Q_INVOKABLE void unfavouriteSelected(SongListController *list) const;
    // The footer of a paged list for its status (a PagedListStatus value).
    Q_INVOKABLE bool footerBusy(int status) const;
    Q_INVOKABLE bool footerError(int status) const;
    // The songs of a music folder (the folder rows).
    Q_INVOKABLE void openFolder(const QString &folderId, const QString &name) const;

    bool doubleClickToPlay() const;
    bool powerSaveMode() const;
    QString listEndingTips() const;
};
