#pragma once

#include "core/log/app_logger.h"

// The untagged lines of the service layer; dropped until the start-up has set the logger.
inline void serviceLog(LogLevel level, const QString &message)
{
    if (AppLogger *logger = musicServiceLogger())
        logger->log(level, message);
}
