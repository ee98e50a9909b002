/*
 * Guards the route to the transfer page by checking the text's first and last characters, without
 * parsing it.
 */
#include "pages/transfer/open_received_transfer.h"

#include "shell/router.h"

bool openReceivedTransfer(Router &router, const QString &text, bool pageShown)
{
    if (!pageShown || !text.startsWith(QLatin1Char('{')) || !text.endsWith(QLatin1Char('}')))
        return false;
    return router.pushNamed(QStringLiteral("dataTransfer"), {}, {}, text);
}
