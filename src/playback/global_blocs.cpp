#include "playback/global_blocs.h"

GlobalBlocs::GlobalBlocs(VolumeOutput *output)
    : m_volume(output)
{
}

GlobalBlocs::~GlobalBlocs() = default;

GlobalBlocs *&GlobalBlocs::currentSlot()
{
    static GlobalBlocs *current = nullptr;
    return current;
}

std::unique_ptr<GlobalBlocs> createGlobalBlocs(VolumeOutput *output)
{
    return std::make_unique<GlobalBlocs>(output);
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
