/*
 * Forwards changes of one flag to the screen-saver inhibitor, skipping repeated values, and clears
 * the flag on destruction so that no request outlives the object.
 */
#include "pages/now_playing/keep_screen_awake.h"

#include "core/util/current_instance.h"
#include "shell/window/screen_saver_inhibitor.h"

KeepScreenAwake::KeepScreenAwake(QObject *parent)
    : QObject(parent)
{
}

KeepScreenAwake::~KeepScreenAwake()
{
    setActive(false);
}

void KeepScreenAwake::setActive(bool on)
{
    if (on == m_active)
        return;
    m_active = on;
    if (ScreenSaverInhibitor *inhibitor = CurrentInstance<ScreenSaverInhibitor>::find())
        inhibitor->setKeepAwake(on);
    Q_EMIT activeChanged();
}
