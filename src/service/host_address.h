#pragma once

#include "service/model/enums.h"

#include <QList>
#include <QString>
#include <QUrl>

// The port a server kind listens on by default for a scheme ("http" or "https"); -1 for
// another scheme.
int defaultServerPort(MusicServerType type, const QString &scheme);

// The addresses a typed text may mean for a server kind: the text itself (tried as http and
// https when it has no scheme) and, when no port was typed, the same host on the kind's
// default port. HTTP addresses come first. A port equal to the scheme's own default (":80",
// ":443") counts as none. Texts that do not parse, and schemes other than http and https,
// give nothing.
QList<QUrl> buildAddressCandidates(const QString &text, MusicServerType type);

// The stored form of an address: "http://" in front when no scheme was typed, "/" at the end.
QString assembleAccessUrl(const QString &text);
