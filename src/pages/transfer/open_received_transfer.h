#pragma once

#include <QString>

class Router;

// The receiver page's answer to received data: while the page is shown, a text that looks like
// a JSON object ("{" … "}") opens the transfer page in receiver mode with the text as its extra
// value; anything else is ignored. True when the page was opened.
bool openReceivedTransfer(Router &router, const QString &text, bool pageShown);
