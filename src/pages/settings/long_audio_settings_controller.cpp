/*
 * Reads and writes the long-audio options, which are spread over two groups of AppSettings: player
 * and personalization. Each setter changes its field, saves the group that field belongs to, then
 * emits changed. The duration arrives as raw text and the rewind step as a number, and both are
 * checked before anything is stored.
 */
#include "pages/settings/long_audio_settings_controller.h"

#include "service/settings/app_settings.h"
#include "views/toast_host.h"

#include <QCoreApplication>

LongAudioSettingsController::LongAudioSettingsController(QObject *parent)
    : QObject(parent)
    , m_settings(AppSettings::instance())
{
}

int LongAudioSettingsController::minDuration() const
{
    return int(m_settings.player.longAudioMinDuration);
}

bool LongAudioSettingsController::excludeLongAudio() const
{
    return m_settings.player.excludeLongAudio;
}

void LongAudioSettingsController::setExcludeLongAudio(bool on)
{
    AppSettings &settings = m_settings;
    settings.player.excludeLongAudio = on;
    settings.savePlayerSettings();
    Q_EMIT changed();
}

bool LongAudioSettingsController::rememberSpeed() const
{
    return m_settings.personalization.rememberLongAudioSpeed;
}

void LongAudioSettingsController::setRememberSpeed(bool on)
{
    AppSettings &settings = m_settings;
    settings.personalization.rememberLongAudioSpeed = on;
    // This option lives in the personalization group, unlike the other two switches, so it needs
    // this save and not savePlayerSettings.
    settings.savePersonalization();
    Q_EMIT changed();
}

bool LongAudioSettingsController::saveProgress() const
{
    return m_settings.player.saveLongAudioProgress;
}

void LongAudioSettingsController::setSaveProgress(bool on)
{
    AppSettings &settings = m_settings;
    settings.player.saveLongAudioProgress = on;
    settings.savePlayerSettings();
    Q_EMIT changed();
}

int LongAudioSettingsController::rewindSeconds() const
{
    return int(m_settings.personalization.rewindSeconds.value());
}

void LongAudioSettingsController::durationEdited(const QString &text)
{
    if (text.isEmpty() || text.size() > kMaxDigits)
        return;
    // Compared by hand because toInt would also take a sign or surrounding blanks, such as "-5" or
    // " 7".
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return;
    // Cannot fail or overflow: there are 1 to 4 plain digits here, so the result is 0 to 9999.
    // Leading zeros are harmless; "0012" gives 12.
    const int minutes = text.toInt();
    // "2" shows the notice and the stored duration stays; "3" is the smallest that is accepted.
    if (minutes < kMinDuration) {
        showNotice(QCoreApplication::translate(
            "LongAudioSettingsPage", "Duration cannot be less than 3 minutes"));
        return;
    }
    AppSettings &settings = m_settings;
    settings.player.longAudioMinDuration = minutes;
    settings.savePlayerSettings();
    Q_EMIT changed();
}

void LongAudioSettingsController::chooseRewindSeconds(int seconds)
{
    if (seconds != 10 && seconds != 15)
        return;
    AppSettings &settings = m_settings;
    // Set through setValue, unlike the plain fields above, and before the save so that the group
    // written holds the new step.
    settings.personalization.rewindSeconds.setValue(seconds);
    settings.savePersonalization();
    Q_EMIT changed();
}
