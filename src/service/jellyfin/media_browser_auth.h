#pragma once

#include <QString>

#include <exception>
#include <optional>

class MusicServerSettings;

// The request layer that Jellyfin and Emby share: the "MediaBrowser" authorization header.

// The value of the header: "MediaBrowser Client=\"...\", Device=\"...\", DeviceId=\"...\",
// Version=\"...\"" and, with a token, ", Token=\"...\"".
//
// Servers split the pairs at commas and trim the quotes without knowing any escape, and Jellyfin
// URL-decodes each value (Kestrel also refuses non-ASCII header bytes). So a quote, comma,
// percent sign, plus sign, backslash or non-ASCII character is percent-encoded: Jellyfin reads
// the original text back and no value can end early and smuggle in a pair. Control characters
// (line breaks included) are left out, so the header can never be split.
QString mediaBrowserAuthorization(
    const MusicServerSettings &settings, const std::optional<QString> &token);

// One value as it stands inside its quotes.
QString mediaBrowserHeaderText(const QString &value);

// Thrown before a request when the client identity holds a line break: such a name is refused,
// not sent in a mangled form.
class InvalidClientIdentityError : public std::exception
{
public:
    const char *what() const noexcept override { return "line break in the client or device name"; }
};

// Throws InvalidClientIdentityError when a value of the identity holds CR or LF.
void checkClientIdentity(const MusicServerSettings &settings);
