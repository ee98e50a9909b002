/*
 * Holds the TV-layout flag and times the confirm key that flips it. A key-down records a moment,
 * the next key-up consumes it, and a long enough hold runs switchLayout, which saves the setting
 * before listeners hear of the change.
 */
#include "shell/tv_mode.h"

#include "core/clock.h"
#include "core/util/current_instance.h"
#include "service/settings/app_settings.h"
#include "shell/qml_singleton.h"

#include <utility>

namespace {

constexpr qint64 kLongPressMs = 1000;

} // namespace

TvMode::TvMode(QObject *parent)
    : QObject(parent)
    , m_clock(&Clock::system())
{
}

void TvMode::setActive(bool on)
{
    if (m_active == on)
        return;
    m_active = on;
    Q_EMIT activeChanged();
}

bool TvMode::isActive()
{
    const TvMode *mode = currentSlot();
    return mode && mode->active();
}

void TvMode::setClock(const Clock *clock)
{
    m_clock = clock ? clock : &Clock::system();
}

void TvMode::confirmKeyDown()
{
    // Key repeat can send more key-downs during one hold; keeping the first moment lets the time
    // add up.
    if (!m_pressedAtMs)
        m_pressedAtMs = m_clock->nowMs();
}

bool TvMode::confirmKeyUp(bool confirmKey)
{
    // Cleared whatever the outcome, so an old press cannot count later. A hold of 1000 ms still
    // returns false, 1001 ms switches.
    const std::optional<qint64> pressedAt = std::exchange(m_pressedAtMs, std::nullopt);
    if (!confirmKey || !pressedAt || m_clock->nowMs() - *pressedAt <= kLongPressMs)
        return false;
    switchLayout();
    return true;
}

void TvMode::switchLayout()
{
    const bool on = !m_active;
    // Without settings the layout still switches but is not stored.
    if (AppSettings *settings = CurrentInstance<AppSettings>::find()) {
        settings->personalization.tvMode = on;
        settings->savePersonalization();
    }
    setActive(on);
}

TvMode *TvMode::create(QQmlEngine *engine, QJSEngine *)
{
    return appOwnedSingleton<TvMode>(engine);
}

TvMode *&TvMode::currentSlot()
{
    static TvMode *slot = nullptr;
    return slot;
}
