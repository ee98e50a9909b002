/*
 * Offers five language values with translated labels and opens two documentation links when the
 * build has them. A choice is checked against kValues, stored, saved and then announced on the
 * event bus, from where this page and others can read their texts again. The stored text is
 * checked once more on reading, so a value outside the list does not reach the page.
 */
#include "pages/settings/help_page_controller.h"

#include "core/event_bus/app_event_bus.h"
#include "core/i18n/app_locale.h"
#include "core/util/utils.h"
#include "service/settings/app_settings.h"
#include "shell/product_links.h"
#include "shell/web_page_link.h"

#include <QCoreApplication>
#include <QVariantMap>

namespace {

// The order is shared with the labels in languages(), which pairs the two by index. A new value
// needs a label at the same position and a higher loop bound there.
const char *const kValues[] = {"system", "en", "zhCn", "zhHant", "es"};

} // namespace

HelpPageController::HelpPageController(QObject *parent)
    : QObject(parent)
    , m_settings(AppSettings::instance())
{
    // The labels are read again once the new language is in force.
    if (AppEventBus *bus = CurrentInstance<AppEventBus>::find())
        m_languageChanged = bus->on<LanguageChangedEvent>(
            this, [this](const LanguageChangedEvent &) { Q_EMIT changed(); });
}

QVariantList HelpPageController::languages()
{
    const QString labels[] = {
        QCoreApplication::translate("HelpPage", "Use System Language"),
        QCoreApplication::translate("HelpPage", "English"),
        QCoreApplication::translate("HelpPage", "Chinese(Simplified)"),
        QCoreApplication::translate("HelpPage", "Chinese(Traditional)"),
        QCoreApplication::translate("HelpPage", "Spanish"),
    };
    QVariantList options;
    for (int i = 0; i < 5; ++i) {
        options << QVariantMap{{QStringLiteral("value"), QString::fromLatin1(kValues[i])},
            {QStringLiteral("label"), labels[i]}};
    }
    return options;
}

QString HelpPageController::language() const
{
    // A stored "fr" is reported as "system", but the setting itself is left as it is.
    const QString stored = m_settings.other.language;
    for (const char *value : kValues) {
        if (stored == QLatin1String(value))
            return stored;
    }
    return QStringLiteral("system");
}

void HelpPageController::chooseLanguage(const QString &value)
{
    bool known = false;
    for (const char *name : kValues)
        known = known || value == QLatin1String(name);
    if (!known)
        return;
    AppSettings &settings = m_settings;
    settings.other.language = value;
    // Saved before the event is fired, so a listener that reads the settings finds the new
    // language.
    settings.saveOtherSettings();
    if (AppEventBus *bus = CurrentInstance<AppEventBus>::find())
        bus->fire(LanguageChangedEvent{});
    // Does not depend on the bus, so the page follows the choice even when no bus was found.
    Q_EMIT changed();
}

bool HelpPageController::hasGuide()
{
    return !ProductLinks::fromBuild().guide.isEmpty();
}

bool HelpPageController::hasFaq()
{
    return !ProductLinks::fromBuild().faq.isEmpty();
}

void HelpPageController::openGuide() const
{
    if (hasGuide())
        openWebPageLink(ProductLinks::fromBuild().guide);
}

void HelpPageController::openFaq() const
{
    if (hasFaq())
        openWebPageLink(ProductLinks::fromBuild().faq);
}
