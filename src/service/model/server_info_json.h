#pragma once

#include "core/settings/settings_json.h"
#include "service/model/results.h"

// The stored form of a server's information (the configuration's "info"): the four texts and
// the scan status, absent values as null, the last scan in milliseconds since 1970.
Json serverInfoJson(const MusicServerInfo &info);
