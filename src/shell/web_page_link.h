#pragma once

#include <QString>

// Opens a page of the maker's website. In the TV layout the address page ("urlViewer") shows
// it as well, with its QR code for a phone, since the browser this opens lies outside the
// remote's reach; otherwise only the external browser opens it.
void openWebPageLink(const QString &url);
