/*
 * Builds the app-wide state machines and finds them through the registered instance; the pointers
 * handed out point into it and die with it.
 */
#include "playback/global_blocs.h"

GlobalBlocs::GlobalBlocs(VolumeOutput *output, AppSettings &settings)
    : m_volume(output, settings)
{
}

GlobalBlocs::~GlobalBlocs() = default;

GlobalBlocs *&GlobalBlocs::currentSlot()
{
    // Returned by reference so that callers can set it as well as read it.
    static GlobalBlocs *current = nullptr;
    return current;
}

std::unique_ptr<GlobalBlocs> createGlobalBlocs(VolumeOutput *output, AppSettings &settings)
{
    return std::make_unique<GlobalBlocs>(output, settings);
}

VolumeBloc *volumeBloc()
{
    GlobalBlocs *blocs = CurrentInstance<GlobalBlocs>::find();
    return blocs ? &blocs->volume() : nullptr;
}

UserTipsBloc *userTipsBloc()
{
    GlobalBlocs *blocs = CurrentInstance<GlobalBlocs>::find();
    return blocs ? &blocs->userTips() : nullptr;
}
