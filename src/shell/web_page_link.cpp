/*
 * Ignores an empty address; in TV mode pushes the viewer page if a router exists, then opens the
 * browser regardless.
 */
#include "shell/web_page_link.h"

#include "core/util/utils.h"
#include "shell/router.h"
#include "shell/tv_mode.h"

void openWebPageLink(const QString &url)
{
    if (url.isEmpty())
        return;
    if (TvMode::isActive())
        if (Router *router = Router::currentSlot())
            router->pushNamed(QStringLiteral("urlViewer"), {}, {{QStringLiteral("url"), url}});
    CommonUtil::openLink(url);
}
