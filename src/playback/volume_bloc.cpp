/*
 * Turns volume events into a new state, a saved setting and a call on the output back end. A
 * volume change computes one target value, drops the event if it has no usable number or no
 * player, then emits the state, saves the settings and sets the output, in that order. Muting
 * leaves both stored volumes alone, so un-muting can send the old level back to the output. The
 * local and the DLNA volume are kept apart, and isLocalPlayer in the state picks which one a
 * change touches.
 */
#include "playback/volume_bloc.h"

#include "service/model/text_form.h"
#include "service/settings/app_settings.h"

#include <cmath>

QString SwitchPlayerVolumeEvent::toString() const
{
    return QStringLiteral("SwitchPlayerVolumeEvent {playerType: ") + TextForm::of(playerType)
        + QLatin1Char('}');
}

QString ChangePlayerVolumeEvent::toString() const
{
    return QStringLiteral("ChangePlayerVolumeEvent {volume: ") + TextForm::of(volume)
        + QStringLiteral(", increase: ") + TextForm::of(increase) + QLatin1Char('}');
}

QString MutePlayerVolumeEvent::toString() const
{
    return QStringLiteral("MutePlayerVolumeEvent {muted: ") + TextForm::of(muted)
        + QLatin1Char('}');
}

QString VolumeUpdated::toString() const
{
    return QStringLiteral("VolumeUpdated {isLocalPlayer: ") + TextForm::of(isLocalPlayer)
        + QStringLiteral(", muted: ") + TextForm::of(muted) + QStringLiteral(", localVolume: ")
        + TextForm::of(localVolume) + QStringLiteral(", dlnaVolume: ") + TextForm::of(dlnaVolume)
        + QLatin1Char('}');
}

const VolumeFields &volumeFields(const VolumeState &state)
{
    // Both alternatives derive from VolumeFields, so one lambda serves them. The explicit return
    // type keeps this a reference into the variant; without it the lambda would return a copy.
    return std::visit([](const auto &s) -> const VolumeFields & { return s; }, state);
}

namespace {

VolumeInitial initialState(const AppSettings &settings)
{
    VolumeInitial s;
    const PlayerSettings &player = settings.player;
    s.localVolume = std::clamp(player.localVolume, 0.0, 1.0);
    s.dlnaVolume = std::clamp(player.dlnaVolume, 0.0, 1.0);
    return s;
}

// An empty optional counts as no volume, which lets copyWith treat "not given" and "out of range"
// alike.
bool isVolume(std::optional<double> v)
{
    return v && std::isfinite(*v) && *v >= 0.0 && *v <= 1.0;
}

} // namespace

VolumeBloc::VolumeBloc(VolumeOutput *output, AppSettings &settings, QObject *parent)
    : Bloc(QStringLiteral("VolumeBloc"), initialState(settings), parent)
    , m_output(output)
    , m_settings(settings)
{
}

VolumeUpdated VolumeBloc::copyWith(const VolumeState &state, bool muted,
    std::optional<bool> isLocalPlayer, std::optional<double> localVolume,
    std::optional<double> dlnaVolume)
{
    const VolumeFields &current = volumeFields(state);
    VolumeUpdated next;
    next.muted = muted;
    next.isLocalPlayer = isLocalPlayer.value_or(current.isLocalPlayer);
    // A value outside 0..1 is ignored here, not clamped: 1.2 keeps the current volume. Callers
    // that want clamping do it first, as onChangeVolume does.
    next.localVolume = isVolume(localVolume) ? *localVolume : current.localVolume;
    next.dlnaVolume = isVolume(dlnaVolume) ? *dlnaVolume : current.dlnaVolume;
    return next;
}

void VolumeBloc::onEvent(const VolumeEvent &event)
{
    // A switch un-mutes and keeps both volumes; it sends nothing to the output.
    if (const auto *sw = std::get_if<SwitchPlayerVolumeEvent>(&event))
        emitState(copyWith(state(), false, sw->playerType == PlayerType::local));
    else if (const auto *change = std::get_if<ChangePlayerVolumeEvent>(&event))
        onChangeVolume(*change);
    else
        onMute(std::get<MutePlayerVolumeEvent>(event));
}

void VolumeBloc::onChangeVolume(const ChangePlayerVolumeEvent &event)
{
    const VolumeFields &current = volumeFields(state());
    std::optional<double> volume = event.volume;
    // A step takes precedence over an explicit volume in the same event. From 0.95, one step up
    // gives 1.05 and is clamped to 1.0.
    if (event.increase) {
        const double base = current.isLocalPlayer ? current.localVolume : current.dlnaVolume;
        double next = std::clamp(base + (*event.increase ? 0.1 : -0.1), 0.0, 1.0);
        // Steps of 0.1 do not add up exactly; snap to the ends.
        if (next < 0.000001)
            next = 0.0;
        if (std::abs(1.0 - next) < 0.000001)
            next = 1.0;
        volume = next;
    }
    // Without a player the event changes neither state nor settings. The finite check must precede
    // the clamp, because NaN passes through std::clamp.
    if (!volume || !std::isfinite(*volume) || !m_output || !m_output->hasCurrentPlayer())
        return;
    const double v = std::clamp(*volume, 0.0, 1.0);
    PlayerSettings &player = m_settings.player;
    if (current.isLocalPlayer) {
        player.localVolume = v;
        emitState(copyWith(state(), false, std::nullopt, v));
    } else {
        player.dlnaVolume = v;
        emitState(copyWith(state(), false, std::nullopt, std::nullopt, v));
    }
    m_settings.savePlayerSettings();
    m_output->setVolume(v);
}

void VolumeBloc::onMute(const MutePlayerVolumeEvent &event)
{
    // The state first: the players read it for every later play and fade.
    emitState(copyWith(state(), event.muted));
    if (!m_output || !m_output->hasCurrentPlayer())
        return;
    if (event.muted) {
        m_output->mute();
    } else {
        // Read again after the emit, so the level comes from the state now in force.
        const VolumeFields &current = volumeFields(state());
        m_output->setVolume(current.isLocalPlayer ? current.localVolume : current.dlnaVolume);
    }
}
