#pragma once

// The server-kind links of the hub's chain, one per kind that needs one; each is declared in its
// kind's folder.

#include "service/audio_station/audio_station_interceptor.h"
#include "service/navidrome/navidrome_interceptor.h"
#include "service/plex/plex_interceptor.h"
#include "service/subsonic/subsonic_interceptor.h"
