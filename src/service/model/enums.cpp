/*
 * Two switches over MusicServerType, each with a case for all six kinds, map a server kind to its
 * label and its rating scale.
 */
#include "service/model/enums.h"

QString displayName(MusicServerType type)
{
    switch (type) {
    case MusicServerType::subsonic:
        return QStringLiteral("Subsonic");
    case MusicServerType::navidrome:
        return QStringLiteral("Navidrome");
    case MusicServerType::jellyfin:
        return QStringLiteral("Jellyfin");
    case MusicServerType::emby:
        return QStringLiteral("Emby");
    case MusicServerType::audioStation:
        return QStringLiteral("Audio Station");
    case MusicServerType::plex:
        return QStringLiteral("Plex");
    }
    // Reached only by a number cast to the type from outside its list. With no default label,
    // compilers can warn when a new kind lacks a case.
    return QString();
}

int maxRatingFor(MusicServerType type)
{
    switch (type) {
    case MusicServerType::jellyfin:
    case MusicServerType::emby:
    case MusicServerType::plex:
        return 10;
    case MusicServerType::subsonic:
    case MusicServerType::navidrome:
    case MusicServerType::audioStation:
        return 5;
    }
    return 5;
}
