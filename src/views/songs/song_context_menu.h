#pragma once

#include "service/model/enums.h"
#include "service/model/song_record.h"
#include "views/menus/context_menu.h"

#include <functional>
#include <optional>

// What the entries of a song's context menu do; an empty action does nothing.
struct SongMenuActions
{
    std::function<void(bool star)> setFavourite;
    std::function<void()> remove; // from the shown playlist
    std::function<void()> markPlayed;
    std::function<void()> playNext;
    std::function<void()> addToQueueEnd;
    std::function<void()> addToPlaylist;
    std::function<void(int stars)> rate;
    std::function<void()> viewArtist;
    std::function<void()> viewAlbum;
    std::function<void()> viewInfo;
    std::function<void()> download;
    std::function<void()> deleteFile;
};

// The context menu of a song row, built when it opens; `server` is the kind of the current
// music service (none without one). A missing song has no menu; "Next Up" is off for the song
// that is playing (`isCurrent`).
std::optional<ContextMenuSubmenu> songTileMenu(const SongRecord &song, bool removable,
    std::optional<MusicServerType> server, const SongMenuActions &actions, bool isCurrent = false);

// The menu texts in the current language.
QString markAsPlayedText(); // "Mark as" and "Played", joined as the language joins them
QString ratingEntryText(int stars); // "★★★★★" .. "★", "无评分" for 0
