/*
 * Builds a song's context menu as plain data that a menu model can show. Entries are pushed in the
 * order they appear, and those the server, the list or the song does not allow are left out or
 * disabled. Each callback is copied into its entry, so the menu does not depend on the caller's
 * SongMenuActions staying alive.
 */
#include "views/songs/song_context_menu.h"

#include "service/server_capabilities.h"
#include "views/songs/song_row_texts.h"

#include <QCoreApplication>
#include <QLocale>

namespace {
// Calling an empty std::function throws `std::bad_function_call`; the wrapper turns that into a
// click that does nothing, so callers may fill in only the actions they need.
std::function<void()> bind(const std::function<void()> &action)
{
    return [action] {
        if (action)
            action();
    };
}
} // namespace

// The script of the last character of the first word decides, not the locale: "Mark as" ends in a
// Latin letter and gives "Mark as Played", while a Han ending joins directly. The empty test
// protects `back()`.
QString markAsPlayedText()
{
    const QString markAs = QCoreApplication::translate("SongMenu", "Mark as");
    const QString played = QCoreApplication::translate("SongMenu", "Played");
    // The Chinese forms join without a blank.
    if (!markAs.isEmpty() && markAs.back().script() == QChar::Script_Han)
        return markAs + played;
    return markAs + QLatin1Char(' ') + played;
}

QString ratingEntryText(int stars)
{
    if (stars <= 0)
        return QStringLiteral("无评分");
    // Repeats the star character, so 3 gives "★★★". Zero is handled above because it would leave
    // an entry without text.
    return QString(stars, QChar(0x2605));
}

std::optional<ContextMenuSubmenu> songTileMenu(const SongRecord &song, bool removable,
    std::optional<MusicServerType> server, const SongMenuActions &actions, bool isCurrent)
{
    if (song.missing)
        return std::nullopt;
    ContextMenuSubmenu root;
    // The title serves as a heading: it is disabled and has no action.
    root.entries.push_back(ContextMenuAction{song.title, false, {}});
    root.entries.push_back(ContextMenuSeparator{});
    // Captured when the menu is built, so a click does what the label says even if the star
    // changed while the menu was open.
    const bool favourite = song.starred.has_value();
    root.entries.push_back(ContextMenuAction{favourite
            ? QCoreApplication::translate("SongMenu", "Remove from Favorites")
            : QCoreApplication::translate("SongMenu", "Add to Favorites"),
        true, [actions, favourite] {
            if (actions.setFavourite)
                actions.setFavourite(!favourite);
        }});
    if (removable)
        root.entries.push_back(ContextMenuAction{
            QCoreApplication::translate("SongMenu", "Remove"), true, bind(actions.remove)});
    if (canMarkAsPlayed(server) && song.playCount == 0)
        root.entries.push_back(
            ContextMenuAction{markAsPlayedText(), true, bind(actions.markPlayed)});

    ContextMenuSubmenu add{QCoreApplication::translate("SongMenu", "Add"), {}};
    // Disabled rather than left out for the playing song, so the entries below keep their places.
    add.entries.push_back(ContextMenuAction{
        QCoreApplication::translate("SongMenu", "Next Up"), !isCurrent, bind(actions.playNext)});
    add.entries.push_back(ContextMenuAction{
        QCoreApplication::translate("SongMenu", "Play Queue"), true, bind(actions.addToQueueEnd)});
    add.entries.push_back(ContextMenuAction{
        QCoreApplication::translate("SongMenu", "Playlists"), true, bind(actions.addToPlaylist)});
    root.entries.push_back(std::move(add));

    if (canRate(server)) {
        ContextMenuSubmenu rating{QCoreApplication::translate("SongMenu", "Rating"), {}};
        // The stored rating is on the server's scale, so it has to be brought back to stars before
        // it can be compared with the loop's 5 to 0. At most one of the six entries is checked.
        const int checked = checkedRatingStars(song.rating, ratingDivisor(server));
        for (int stars = 5; stars >= 0; --stars) {
            rating.entries.push_back(ContextMenuCheckItem{ratingEntryText(stars), true,
                [actions, stars] {
                    if (actions.rate)
                        actions.rate(stars);
                },
                stars == checked});
        }
        root.entries.push_back(std::move(rating));
    }

    ContextMenuSubmenu view{QCoreApplication::translate("SongMenu", "View"), {}};
    view.entries.push_back(ContextMenuAction{
        QCoreApplication::translate("SongMenu", "Artist"), true, bind(actions.viewArtist)});
    view.entries.push_back(ContextMenuAction{
        QCoreApplication::translate("SongMenu", "Album"), true, bind(actions.viewAlbum)});
    view.entries.push_back(ContextMenuAction{
        QCoreApplication::translate("SongMenu", "Info"), true, bind(actions.viewInfo)});
    root.entries.push_back(std::move(view));

    // Offered only while the song has no local file; deleting is offered either way.
    if (!songHasLocalFile(song))
        root.entries.push_back(ContextMenuAction{
            QCoreApplication::translate("SongMenu", "Download"), true, bind(actions.download)});
    root.entries.push_back(ContextMenuAction{
        QCoreApplication::translate("SongMenu", "Delete File"), true, bind(actions.deleteFile)});
    return root;
}
