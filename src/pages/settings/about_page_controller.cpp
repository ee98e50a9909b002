/*
 * Serves the about page and counts the taps on its version row. The count lives in the controller,
 * while developer mode itself is kept in the "other" settings, so it outlasts the page.
 */
#include "pages/settings/about_page_controller.h"

#include "core/util/utils.h"
#include "service/settings/app_settings.h"
#include "shell/product_links.h"
#include "shell/web_page_link.h"
#include "views/toast_host.h"

#include <QCoreApplication>

AboutPageController::AboutPageController(QObject *parent)
    : QObject(parent)
    , m_settings(AppSettings::instance())
    , m_taps(m_settings.other.debugMode.value_or(false) ? 7 : 0)
{
}

QString AboutPageController::version()
{
    return QStringLiteral(TONVALE_VERSION);
}

bool AboutPageController::developerMode() const
{
    // Presence decides, not the value: a stored false also counts as developer mode.
    return m_settings.other.debugMode.has_value();
}

bool AboutPageController::hasWebsite()
{
    return !ProductLinks::fromBuild().website.isEmpty();
}

void AboutPageController::onVersionTapped()
{
    ++m_taps;
    if (m_taps > 6) {
        AppSettings &settings = m_settings;
        if (!settings.other.debugMode) {
            settings.other.debugMode = false;
            settings.saveOtherSettings();
        }
        Q_EMIT changed();
        showNotice(QCoreApplication::translate("AboutPage", "Already in developer mode"));
    } else if (m_taps > 3) {
        // Taps 4, 5 and 6 announce 3, 2 and 1 remaining; `left` fills %n and picks the plural
        // form.
        const int left = 7 - m_taps;
        showNotice(QCoreApplication::translate(
            "AboutPage", "Tap %n more times to enter developer mode", nullptr, left));
    }
}

void AboutPageController::openWebsite() const
{
    const QString website = ProductLinks::fromBuild().website;
    if (!website.isEmpty())
        openWebPageLink(website);
}
