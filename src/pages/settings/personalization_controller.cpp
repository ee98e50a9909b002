/*
 * Reads and writes the personalization group of the shared settings for its page. Each setter
 * changes one field and then calls store(), which saves the group and emits changed. The home
 * suggestion is the exception in that it is checked first and can be locked by the type and mode
 * of the current server.
 */
#include "pages/settings/personalization_controller.h"

#include "service/music_service.h"
#include "service/music_service_hub.h"
#include "service/settings/app_settings.h"

#include <QCoreApplication>
#include <QVariantMap>

PersonalizationController::PersonalizationController(QObject *parent)
    : QObject(parent)
    , m_settings(AppSettings::instance())
{
}

int PersonalizationController::homeSuggestionType() const
{
    return int(m_settings.personalization.homeSuggestionType);
}

QVariantList PersonalizationController::homeSuggestionTypes()
{
    // The values are the ints of HomeSuggestionType that homeSuggestionType() returns and
    // chooseHomeSuggestionType() casts back; a third kind needs a row here and a higher limit
    // there.
    return {
        QVariantMap{{QStringLiteral("value"), 0},
            {QStringLiteral("label"), QCoreApplication::translate("PersonalizationPage", "Song")}},
        QVariantMap{{QStringLiteral("value"), 1},
            {QStringLiteral("label"),
                QCoreApplication::translate("PersonalizationPage", "Album")}}};
}

bool PersonalizationController::homeSuggestionEnabled() const
{
    const MusicServiceHub *hub = CurrentInstance<MusicServiceHub>::find();
    const std::shared_ptr<MusicService> service = hub ? hub->currentService() : nullptr;
    // Having no hub or service counts as enabled, as does a service outside direct mode. Past this
    // test hub cannot be null, since the service came from it.
    if (!service || !service->directMode())
        return true;
    const MusicServerType type = hub->currentServerType();
    return type != MusicServerType::subsonic && type != MusicServerType::emby;
}

bool PersonalizationController::showTitleInControlBar() const
{
    return m_settings.personalization.showTitleInControlBar;
}

void PersonalizationController::setShowTitleInControlBar(bool on)
{
    m_settings.personalization.showTitleInControlBar = on;
    store();
}

bool PersonalizationController::autoOpenPlayingPage() const
{
    return m_settings.personalization.autoOpenPlayingPage;
}

void PersonalizationController::setAutoOpenPlayingPage(bool on)
{
    m_settings.personalization.autoOpenPlayingPage = on;
    store();
}

bool PersonalizationController::musicRoamingMode() const
{
    return m_settings.personalization.musicRoamingMode;
}

void PersonalizationController::setMusicRoamingMode(bool on)
{
    m_settings.personalization.musicRoamingMode = on;
    store();
}

bool PersonalizationController::autoKeepScreenOn() const
{
    return m_settings.personalization.autoKeepScreenOn;
}

void PersonalizationController::setAutoKeepScreenOn(bool on)
{
    m_settings.personalization.autoKeepScreenOn = on;
    store();
}

bool PersonalizationController::doubleClickToPlay() const
{
    return m_settings.personalization.doubleClickToPlay;
}

void PersonalizationController::setDoubleClickToPlay(bool on)
{
    m_settings.personalization.doubleClickToPlay = on;
    store();
}

// Has no setter here, and the property is CONSTANT, so bindings do not follow a later change of
// the setting.
bool PersonalizationController::tvMode() const
{
    return m_settings.personalization.tvMode;
}

void PersonalizationController::chooseHomeSuggestionType(const QVariant &value)
{
    bool ok = false;
    const int picked = value.toInt(&ok);
    // A failed conversion gives 0, which is also the value of "Song", so ok must be tested or bad
    // input would select it. The enabled state is asked again here, so a call that arrives while
    // the choice is locked stores nothing.
    if (!value.isValid() || value.isNull() || !ok || picked < 0 || picked > 1
        || !homeSuggestionEnabled())
        return;
    m_settings.personalization.homeSuggestionType = HomeSuggestionType(picked);
    store();
}

// The field must be assigned before this call: the save writes the group as it stands, and
// listeners of changed read the getters again.
void PersonalizationController::store()
{
    m_settings.savePersonalization();
    Q_EMIT changed();
}
