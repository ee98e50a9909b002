#pragma once

#include "service/model/enums.h"

#include <optional>

// What the current server lets the song menus offer. The forms with a server kind take the
// kind of the current music service, none when there is none.

// Every kind but Audio Station records plays that the user marks by hand.
bool canMarkAsPlayed(std::optional<MusicServerType> server);
bool canMarkAsPlayed();
// Jellyfin and Emby take no ratings from this app.
bool canRate(std::optional<MusicServerType> server);
bool canRate();
// 2 on the servers that rate on a scale of 10, else 1: stored rating / divisor = stars.
int ratingDivisor(std::optional<MusicServerType> server);
int ratingDivisor();
// The kind of the current music service, none without one.
std::optional<MusicServerType> currentServerType();
// The session user of the current music service is an administrator.
bool currentUserIsAdmin();
