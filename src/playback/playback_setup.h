#pragma once

class PlayerManager;
class QObject;

// The process's player manager with the app's own collaborators (output back ends, the song
// cache clean-up), made the instance `playerManager()` answers. Its `init` runs later, once.
PlayerManager *createAppPlayerManager(QObject *parent);
