/*
 * Reads and writes three boolean settings through the shared AppSettings and keeps no copy of
 * them. Each setter names its field by member pointer; storeGesture sets it and saves the group,
 * and changed follows last, so a binding that reads again gets the stored value.
 */
#include "pages/settings/gesture_settings_controller.h"

#include "service/settings/app_settings.h"

namespace {

// Sets the observable field (its listeners hear at once) and saves the group.
void storeGesture(AppSettings &settings, ValueNotifier<bool> GestureSettings::*field, bool on)
{
    (settings.gesture.*field).setValue(on);
    // Comes after setValue so that the group is saved with the new value in it.
    settings.saveGestureSettings();
}

} // namespace

GestureSettingsController::GestureSettingsController(QObject *parent)
    : QObject(parent)
    , m_settings(AppSettings::instance())
{
}

bool GestureSettingsController::doubleTapBarCover() const
{
    return m_settings.gesture.doubleTapBarCover.value();
}

void GestureSettingsController::setDoubleTapBarCover(bool on)
{
    storeGesture(m_settings, &GestureSettings::doubleTapBarCover, on);
    // Sent even when the value was the same before, since no setter compares.
    Q_EMIT changed();
}

bool GestureSettingsController::doubleTapBarLyric() const
{
    return m_settings.gesture.doubleTapBarLyric.value();
}

void GestureSettingsController::setDoubleTapBarLyric(bool on)
{
    storeGesture(m_settings, &GestureSettings::doubleTapBarLyric, on);
    Q_EMIT changed();
}

bool GestureSettingsController::doubleTapNowPlayingList() const
{
    return m_settings.gesture.doubleTapNowPlayingList.value();
}

void GestureSettingsController::setDoubleTapNowPlayingList(bool on)
{
    storeGesture(m_settings, &GestureSettings::doubleTapNowPlayingList, on);
    Q_EMIT changed();
}
