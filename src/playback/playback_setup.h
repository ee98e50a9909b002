#pragma once

#include <memory>

class PlayerManager;

// The app's player manager with its own collaborators (output back ends, the song cache
// clean-up). Its owner makes it the instance `playerManager()` answers; its `init` runs later,
// once.
std::unique_ptr<PlayerManager> createAppPlayerManager();
