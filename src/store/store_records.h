#pragma once

// The records of every table of the library store and their stored forms. Each table has its
// own file under store/tables; this header gathers them for code that uses several.
#include "store/tables/album_table.h"
#include "store/tables/artist_table.h"
#include "store/tables/folder_table.h"
#include "store/tables/local_song_table.h"
#include "store/tables/playlist_table.h"
#include "store/tables/row_columns.h"
#include "store/tables/song_table.h"
