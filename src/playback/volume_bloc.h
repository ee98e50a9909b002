#pragma once

#include "core/bloc/bloc.h"
#include "service/model/enums.h"

#include <optional>

// What the volume state machine needs of the playback side: the current output back end.
class VolumeOutput
{
public:
    virtual ~VolumeOutput() = default;
    // False before the player manager has created its players.
    virtual bool hasCurrentPlayer() const = 0;
    virtual void setVolume(double volume) = 0;
    // Silences the current player (with a fade where it fades) and keeps it at volume 0
    // while the state stays muted.
    virtual void mute() = 0;
};

struct SwitchPlayerVolumeEvent
{
    PlayerType playerType = PlayerType::local;
    QString toString() const;
};
struct ChangePlayerVolumeEvent
{
    std::optional<double> volume;
    std::optional<bool> increase;
    QString toString() const;
};
struct MutePlayerVolumeEvent
{
    bool muted = false;
    QString toString() const;
};

struct VolumeFields
{
    bool isLocalPlayer = true;
    bool muted = false;
    double localVolume = 1.0;
    double dlnaVolume = 0.5;
    bool operator==(const VolumeFields &) const = default;
};
struct VolumeInitial : VolumeFields
{
    QString toString() const { return QStringLiteral("VolumeInitial"); }
    bool operator==(const VolumeInitial &) const = default;
};
struct VolumeUpdated : VolumeFields
{
    QString toString() const;
    bool operator==(const VolumeUpdated &) const = default;
};

using VolumeEvent
    = std::variant<SwitchPlayerVolumeEvent, ChangePlayerVolumeEvent, MutePlayerVolumeEvent>;
using VolumeState = std::variant<VolumeInitial, VolumeUpdated>;

const VolumeFields &volumeFields(const VolumeState &state);

// The output volume of the local and the DLNA player and whether sound is muted. A change
// always un-mutes; a volume outside 0..1 is clamped before it is stored, applied and put into
// the state, so settings, state and player agree.
class AppSettings;

class VolumeBloc : public Bloc<VolumeEvent, VolumeState>
{
public:
    // The first state takes the stored volumes of the player settings; a change is stored
    // there and saved. `settings` must outlive the bloc.
    VolumeBloc(VolumeOutput *output, AppSettings &settings, QObject *parent = nullptr);

    // The player manager's switch of output back end.
    void playerSwitched(PlayerType type) { add(SwitchPlayerVolumeEvent{type}); }

    // The state with `muted` set and the other fields kept unless given.
    static VolumeUpdated copyWith(const VolumeState &state, bool muted,
        std::optional<bool> isLocalPlayer = std::nullopt,
        std::optional<double> localVolume = std::nullopt,
        std::optional<double> dlnaVolume = std::nullopt);

protected:
    void onEvent(const VolumeEvent &event) override;

private:
    void onChangeVolume(const ChangePlayerVolumeEvent &event);
    void onMute(const MutePlayerVolumeEvent &event);
    VolumeOutput *m_output;
    AppSettings &m_settings;
};
