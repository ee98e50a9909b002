/*
 * Builds the action grid and header values for one song and runs the chosen action by its key.
 * What is shown derives from m_song, the removable flag, the server type and the current song id;
 * a setter that changes one of them calls rebuild, which replaces the rows and emits songChanged,
 * the notify signal of all properties. trigger hands the song to a dialog or to SongActions, and
 * changed songs come back through SongsChangedEvent, matched by _id. Rating is the exception: it
 * changes the shown value first and settles it when the answer comes.
 */
#include "views/songs/song_menu_panel.h"

#include "core/async/detached.h"
#include "playback/audio_queue_manager.h"
#include "playback/player_manager.h"
#include "playback/stop_timer.h"
#include "service/server_capabilities.h"
#include "shell/router.h"
#include "store/library_store.h"
#include "views/dialog_host.h"
#include "views/download/download_services.h"
#include "views/now_playing/sleep_timer_dialog.h"
#include "views/songs/delete_file_dialog.h"
#include "views/songs/song_actions.h"
#include "views/songs/song_row_texts.h"
#include "views/toast_host.h"

#include <QCoreApplication>
#include <QUrl>

#include <cmath>

namespace {
using Entry = SongMenuPanelController::Entry;

DialogHost *dialogHost()
{
    return DialogHost::currentSlot();
}

void showSheet(const QString &view, const QVariantMap &properties)
{
    if (DialogHost *host = dialogHost())
        host->show(DialogContent{view, properties});
}

} // namespace

// The returned words are also the keys trigger compares with, so a change here needs the same
// change there. The switch has no default, which lets a compiler warn about an unhandled entry;
// the empty string after it only covers values outside the enum.
QString songMenuEntryKey(Entry entry)
{
    switch (entry) {
    case Entry::playNext:
        return QStringLiteral("playNext");
    case Entry::played:
        return QStringLiteral("played");
    case Entry::add:
        return QStringLiteral("add");
    case Entry::remove:
        return QStringLiteral("remove");
    case Entry::download:
        return QStringLiteral("download");
    case Entry::deleteFile:
        return QStringLiteral("deleteFile");
    case Entry::timer:
        return QStringLiteral("timer");
    case Entry::speed:
        return QStringLiteral("speed");
    }
    return {};
}

QString songMenuEntryIcon(Entry entry)
{
    switch (entry) {
    case Entry::playNext:
        return QStringLiteral("play_next.svg");
    case Entry::played:
        return QStringLiteral("played.svg");
    case Entry::add:
        return QStringLiteral("playlist_add.svg");
    case Entry::remove:
        return QStringLiteral("playlist_remove.svg");
    case Entry::download:
        return QStringLiteral("download.svg");
    case Entry::deleteFile:
        return QStringLiteral("delete.svg");
    case Entry::timer:
        return QStringLiteral("timer.svg");
    case Entry::speed:
        return QStringLiteral("speed.svg");
    }
    return {};
}

SongMenuPanelController::SongMenuPanelController(QObject *parent)
    : QAbstractListModel(parent)
{
    // Without an event bus the panel still works, but it doesn't hear of changes made elsewhere.
    if (CurrentInstance<AppEventBus>::find()) {
        m_changed = appEventBus().on<SongsChangedEvent>(this, [this](const SongsChangedEvent &e) {
            if (e.songs)
                onSongsChanged(*e.songs);
        });
    }
    if (PlayerManager *player = ::playerManager()) {
        // The guarded pointer lets follow run after the player is gone; no player and no current
        // item both give an empty id.
        QPointer<PlayerManager> guard(player);
        auto follow = [this, guard] {
            const std::optional<AudioInfo> item = guard ? guard->currentItem() : std::nullopt;
            setCurrentSongId(item ? item->id : QString());
        };
        connect(player, &PlayerManager::currentItemChanged, this, follow);
        // The signal reports only later changes, so the present item is read once here.
        follow();
    }
}

SongMenuPanelController::~SongMenuPanelController() = default;

int SongMenuPanelController::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant SongMenuPanelController::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Shown &shown = m_entries.at(std::size_t(index.row()));
    switch (role) {
    case KeyRole:
        return songMenuEntryKey(shown.entry);
    case Qt::DisplayRole:
    case LabelRole:
        return shown.label;
    case EnabledRole:
        return shown.enabled;
    case IconRole:
        return songMenuEntryIcon(shown.entry);
    default:
        return {};
    }
}

QHash<int, QByteArray> SongMenuPanelController::roleNames() const
{
    return {
        {KeyRole, "key"}, {LabelRole, "label"}, {EnabledRole, "available"}, {IconRole, "iconFile"}};
}

void SongMenuPanelController::setSong(const SongRecord &song)
{
    m_song = song;
    rebuild();
}

QVariant SongMenuPanelController::songValue() const
{
    return m_song ? QVariant::fromValue(*m_song) : QVariant();
}

// A SongRecord is shown at once; other values are read as a row key and loaded from the store. A
// value with no text gives an empty key and keeps the present song.
void SongMenuPanelController::setSongValue(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<SongRecord>()) {
        setSong(value.value<SongRecord>());
        return;
    }
    const QString rowKey = value.toString();
    if (!rowKey.isEmpty())
        runDetached(this, loadSong(this, rowKey));
}

// Static with a QPointer, because the panel may be destroyed while the store is read; the pointer
// is then null and the record is dropped. A failed read or a missing record leaves the panel as it
// was.
QCoro::Task<void> SongMenuPanelController::loadSong(
    QPointer<SongMenuPanelController> self, QString rowKey)
{
    std::optional<SongRecord> song;
    try {
        song = co_await songRecordById(rowKey);
    } catch (...) {
    }
    if (self && song)
        self->setSong(*song);
}

void SongMenuPanelController::setRemovable(bool on)
{
    if (m_removable == on)
        return;
    m_removable = on;
    rebuild();
}

// A set type counts even when it is nullopt: m_serverTypeSet stays true from then on, so the panel
// no longer falls back to currentServerType.
void SongMenuPanelController::setServerType(std::optional<MusicServerType> type)
{
    m_serverType = type;
    m_serverTypeSet = true;
    rebuild();
}

void SongMenuPanelController::setCurrentSongId(const QString &rowKey)
{
    if (m_currentSongId == rowKey)
        return;
    m_currentSongId = rowKey;
    rebuild();
}

// Works out all rows again in a local vector and moves them in between the reset calls, so views
// see no half-built list. Without a song the list is empty.
void SongMenuPanelController::rebuild()
{
    const std::optional<MusicServerType> server
        = m_serverTypeSet ? m_serverType : currentServerType();
    std::vector<Shown> entries;
    if (m_song) {
        // The current song can't be queued next, so Play Next stays in the grid but disabled. An
        // empty id means there is no current item and disables nothing.
        const bool isCurrent = !m_currentSongId.isEmpty() && m_currentSongId == m_song->_id;
        entries.push_back(
            {Entry::playNext, QCoreApplication::translate("SongMenu", "Play Next"), !isCurrent});
        if (canMarkAsPlayed(server) && m_song->playCount == 0)
            entries.push_back({Entry::played, QCoreApplication::translate("SongMenu", "Played")});
        entries.push_back({Entry::add, QCoreApplication::translate("SongMenu", "Add")});
        if (m_removable)
            entries.push_back({Entry::remove, QCoreApplication::translate("SongMenu", "Remove")});
        if (!songHasLocalFile(*m_song))
            entries.push_back(
                {Entry::download, QCoreApplication::translate("SongMenu", "Download")});
        entries.push_back(
            {Entry::deleteFile, QCoreApplication::translate("SongMenu", "Delete File")});
        const StopTimer *timer = stopTimerOf(playerManager());
        // The label is a snapshot: a running timer shows its remaining text as of this rebuild,
        // and the plain word stands when no timer runs or it has no text.
        const std::optional<QString> remaining
            = timer && timer->isRunning() ? timer->remainingText() : std::nullopt;
        entries.push_back(
            {Entry::timer, remaining.value_or(QCoreApplication::translate("SongMenu", "Timer"))});
        entries.push_back({Entry::speed, QCoreApplication::translate("SongMenu", "Speed")});
    }
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
    // Makes QML read the header properties again; the setters rely on this and don't emit the
    // signal themselves.
    Q_EMIT songChanged();
}

QString SongMenuPanelController::title() const
{
    return m_song ? m_song->title : QString();
}

QString SongMenuPanelController::subtitle() const
{
    return m_song ? m_song->subtitle.value_or(QString()) : QString();
}

QString SongMenuPanelController::artistsAlbum() const
{
    return m_song ? songArtistsAlbumText(*m_song) : QString();
}

bool SongMenuPanelController::favourite() const
{
    return m_song && m_song->starred.has_value();
}

bool SongMenuPanelController::showRating() const
{
    const std::optional<MusicServerType> server
        = m_serverTypeSet ? m_serverType : currentServerType();
    return !(server && (*server == MusicServerType::jellyfin || *server == MusicServerType::emby));
}

bool SongMenuPanelController::halfStars() const
{
    return ratingDivisor(m_serverTypeSet ? m_serverType : currentServerType()) == 2;
}

double SongMenuPanelController::stars() const
{
    if (!m_song)
        return 0;
    return double(m_song->rating) / (halfStars() ? 2.0 : 1.0);
}

QString SongMenuPanelController::itemId() const
{
    return m_song ? m_song->id : QString();
}

QString SongMenuPanelController::coverArtId() const
{
    return m_song ? m_song->coverArtId.value_or(QString()) : QString();
}

QString SongMenuPanelController::serverId() const
{
    return m_song ? m_song->serverId : QString();
}

QString SongMenuPanelController::album() const
{
    return m_song ? m_song->album : QString();
}

QStringList SongMenuPanelController::entryKeys() const
{
    QStringList keys;
    for (const Shown &shown : m_entries)
        keys << songMenuEntryKey(shown.entry)
                + (shown.enabled ? QString() : QStringLiteral("(off)"));
    return keys;
}

void SongMenuPanelController::trigger(const QString &key)
{
    if (!m_song)
        return;
    const SongRecord song = *m_song;
    // Blocks only keys whose row is shown disabled. The keys artist, album and info have no row,
    // so they pass the loop.
    for (const Shown &shown : m_entries) {
        if (songMenuEntryKey(shown.entry) == key && !shown.enabled)
            return;
    }
    if (key == u"playNext") {
        runDetached(this, SongActions::addToQueue(song, true));
    } else if (key == u"played") {
        runDetached(this, SongActions::markSongPlayed(song));
    } else if (key == u"add") {
        showSheet(QStringLiteral("AddToPlaylistDialog"),
            {{QStringLiteral("songIds"), QStringList{song.id}}});
    } else if (key == u"remove") {
        if (DialogHost *host = dialogHost())
            host->close(QStringLiteral("removeFromSongList"));
    } else if (key == u"download") {
        if (DialogHost *host = dialogHost())
            showDownloadDialog(*host, {song});
    } else if (key == u"deleteFile") {
        if (DialogHost *host = dialogHost())
            runDetached(nullptr, DeleteFileDialog{{song}}.show(*host));
    } else if (key == u"timer") {
        runDetached(this, openSleepTimer());
    } else if (key == u"speed") {
        showSheet(QStringLiteral("SpeedDialog"), {});
    } else if (key == u"artist") {
        SongActions::openSongArtists(song);
    } else if (key == u"album") {
        SongActions::openAlbumSongs(song);
    } else if (key == u"info") {
        SongActions::openSongInfo(song.id);
    }
}

// Asks for the opposite of the present state but leaves m_song as it is; the shown state changes
// once an updated copy comes in through onSongsChanged.
void SongMenuPanelController::toggleFavourite()
{
    if (m_song)
        runDetached(this,
            SongActions::setSongsFavourite(!m_song->starred.has_value(), QStringList{m_song->id}));
}

void SongMenuPanelController::rate(double value)
{
    // One rating at a time: rateSong sets the flag before its first suspension, so a call made
    // while an answer is awaited is ignored.
    if (m_song && !m_ratingBusy)
        runDetached(this, rateSong(this, value));
}

// Shows the new rating at once, then confirms or undoes it. The caller must have checked m_song,
// as it is read here before the first co_await.
QCoro::Task<void> SongMenuPanelController::rateSong(
    QPointer<SongMenuPanelController> self, double value)
{
    const int step = self->halfStars() ? 2 : 1;
    // Copied before the new value is written, so the call gets the record with its old rating.
    SongRecord song = *self->m_song;
    const qint64 old = song.rating;
    self->m_ratingBusy = true;
    // With half stars 3.5 becomes 3.5 * 2 = 7; with whole stars floor cuts 3.5 to 3.
    self->m_song->rating = qint64(std::floor(value * step));
    Q_EMIT self->songChanged();
    const int rating = int(std::floor(value * step));
    const std::optional<SongRecord> answer = co_await SongActions::setSongRating(song, rating);
    if (!self)
        co_return;
    if (!answer) {
        if (self->m_song)
            self->m_song->rating = old;
    } else if (self->m_song && self->m_song->_id == answer->_id) {
        // Reached only if the same song is still shown; an answer for an earlier song is dropped.
        self->m_song = *answer;
    }
    // Cleared before rebuild, whose songChanged makes QML read ratingBusy again.
    self->m_ratingBusy = false;
    self->rebuild();
}

void SongMenuPanelController::onSongsChanged(const QList<SongRecord> &songs)
{
    if (!m_song)
        return;
    for (const SongRecord &changed : songs) {
        if (changed._id == m_song->_id) {
            SongRecord next = changed;
            // A changed copy may come without local file data; keeping the known data stops the
            // update from erasing it.
            if (!next.localInfo)
                next.localInfo = m_song->localInfo;
            m_song = next;
            rebuild();
            return;
        }
    }
}
