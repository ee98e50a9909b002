#pragma once

#include "service/model/cover_art_ref.h"
#include "service/model/pair.h"

#include <QCoroTask>
#include <QString>

#include <optional>

// The address whose fetch gave the cover, and the cover file; either may be none.
using CoverResult = Pair<std::optional<QString>, std::optional<QString>>;

// The cover of an item, from its server's cover address or from the user's cover API, in the
// order the settings prefer, through the cover cache. `evict` drops the cached copies first
// (a changed cover is fetched again). No service gives an empty pair.
QCoro::Task<CoverResult> resolveCover(CoverArtRef ref, bool evict = false);
