#include "pages/settings/personalization_controller.h"

#include "service/music_service.h"
#include "service/music_service_hub.h"
#include "service/settings/app_settings.h"

#include <QCoreApplication>
#include <QVariantMap>

PersonalizationController::PersonalizationController(QObject *parent)
    : QObject(parent)
{
}

int PersonalizationController::homeSuggestionType() const
{
    return int(AppSettings::instance().personalization.homeSuggestionType);
}

QVariantList PersonalizationController::homeSuggestionTypes()
{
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
    if (!service || !service->directMode())
        return true;
    const MusicServerType type = hub->currentServerType();
    return type != MusicServerType::subsonic && type != MusicServerType::emby;
}

bool PersonalizationController::showTitleInControlBar() const
{
    return AppSettings::instance().personalization.showTitleInControlBar;
}

void PersonalizationController::setShowTitleInControlBar(bool on)
{
    AppSettings::instance().personalization.showTitleInControlBar = on;
    store();
}

bool PersonalizationController::autoOpenPlayingPage() const
{
    return AppSettings::instance().personalization.autoOpenPlayingPage;
}

void PersonalizationController::setAutoOpenPlayingPage(bool on)
{
    AppSettings::instance().personalization.autoOpenPlayingPage = on;
    store();
}

bool PersonalizationController::musicRoamingMode() const
{
    return AppSettings::instance().personalization.musicRoamingMode;
}

void PersonalizationController::setMusicRoamingMode(bool on)
{
    AppSettings::instance().personalization.musicRoamingMode = on;
    store();
}

bool PersonalizationController::autoKeepScreenOn() const
{
    return AppSettings::instance().personalization.autoKeepScreenOn;
}

void PersonalizationController::setAutoKeepScreenOn(bool on)
{
    AppSettings::instance().personalization.autoKeepScreenOn = on;
    store();
}

bool PersonalizationController::doubleClickToPlay() const
{
    return AppSettings::instance().personalization.doubleClickToPlay;
}

void PersonalizationController::setDoubleClickToPlay(bool on)
{
    AppSettings::instance().personalization.doubleClickToPlay = on;
    store();
}

bool PersonalizationController::tvMode() const
{
    return AppSettings::instance().personalization.tvMode;
}

void PersonalizationController::chooseHomeSuggestionType(const QVariant &value)
{
    bool ok = false;
    const int picked = value.toInt(&ok);
    if (!value.isValid() || value.isNull() || !ok || picked < 0 || picked > 1
        || !homeSuggestionEnabled())
        return;
    AppSettings::instance().personalization.homeSuggestionType = HomeSuggestionType(picked);
    store();
}

void PersonalizationController::store()
{
    AppSettings::instance().savePersonalization();
    Q_EMIT changed();
}
