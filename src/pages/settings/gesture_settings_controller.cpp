#include "pages/settings/gesture_settings_controller.h"

#include "service/settings/app_settings.h"

namespace {

// Sets the observable field (its listeners hear at once) and saves the group.
void storeGesture(ValueNotifier<bool> GestureSettings::*field, bool on)
{
    AppSettings &settings = AppSettings::instance();
    (settings.gesture.*field).setValue(on);
    settings.saveGestureSettings();
}

} // namespace

GestureSettingsController::GestureSettingsController(QObject *parent)
    : QObject(parent)
{
}

bool GestureSettingsController::doubleTapBarCover() const
{
    return AppSettings::instance().gesture.doubleTapBarCover.value();
}

void GestureSettingsController::setDoubleTapBarCover(bool on)
{
    storeGesture(&GestureSettings::doubleTapBarCover, on);
    Q_EMIT changed();
}

bool GestureSettingsController::doubleTapBarLyric() const
{
    return AppSettings::instance().gesture.doubleTapBarLyric.value();
}

void GestureSettingsController::setDoubleTapBarLyric(bool on)
{
    storeGesture(&GestureSettings::doubleTapBarLyric, on);
    Q_EMIT changed();
}

bool GestureSettingsController::doubleTapNowPlayingList() const
{
    return AppSettings::instance().gesture.doubleTapNowPlayingList.value();
}

void GestureSettingsController::setDoubleTapNowPlayingList(bool on)
{
    storeGesture(&GestureSettings::doubleTapNowPlayingList, on);
    Q_EMIT changed();
}
