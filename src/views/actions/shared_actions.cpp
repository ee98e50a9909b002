/*
 * Offers the copy and open-address actions to QML. An address passes isExternalUrl before it
 * reaches the desktop services, and a refusal or a failed opening is logged and returned as false.
 */
#include "views/actions/shared_actions.h"

#include "core/log/app_logger.h"
#include "views/toast_host.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QUrl>

void SharedActions::copyToClipboard(const QString &text)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
    showSuccessToast(QCoreApplication::translate("SharedActions", "Copy Success"));
}

bool SharedActions::isExternalUrl(const QUrl &url)
{
    // A relative address such as "page.html" has an empty scheme and is refused.
    const QString scheme = url.scheme().toLower();
    return url.isValid()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https")
            || scheme == QLatin1String("mailto"));
}

bool SharedActions::openExternalUrl(const QString &text)
{
    const QUrl url(text);
    if (!isExternalUrl(url)) {
        logError(QStringLiteral("CommonUtil"), QStringLiteral("链接跳转失败：unsupported address"));
        return false;
    }
    const bool opened = QDesktopServices::openUrl(url);
    // True means only that the system took the request, not that the page was loaded.
    if (!opened)
        logError(QStringLiteral("CommonUtil"), QStringLiteral("链接跳转失败：no handler"));
    return opened;
}

SharedActions *SharedActions::create(QQmlEngine *engine, QJSEngine *)
{
    return new SharedActions(engine);
}
