#pragma once

#include <QString>

#include <exception>

// The text of whatever was thrown, for log lines: an HTTP failure in its redacted text form, a
// standard exception's message, else "unknown error".
QString errorText(const std::exception_ptr &error);
