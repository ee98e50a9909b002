#pragma once

#include <QCoroTask>

#include <functional>

class DialogHost;
class PlayerManager;

// The start-up's auto-play offer: when `enabled` and the restored queue has a current item, the
// auto-play prompt is shown; only when it closes with true (its countdown ran out) does the
// current player start and the now-playing page open. Cancelled or dismissed, nothing starts.
QCoro::Task<void> offerAutoPlay(PlayerManager *player, DialogHost *dialogs, bool enabled,
    std::function<void()> showNowPlayingPage);
