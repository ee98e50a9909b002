#pragma once

#include "core/bloc/user_tips_bloc.h"
#include "core/util/current_instance.h"
#include "playback/volume_bloc.h"

#include <memory>

// The two app-wide state machines, owned by the app's owner for the life of its root view.
// While registered, volumeBloc() and userTipsBloc() find them; the root view hands them out.
class GlobalBlocs
{
public:
    GlobalBlocs(VolumeOutput *output, AppSettings &settings);
    ~GlobalBlocs();
    GlobalBlocs(const GlobalBlocs &) = delete;
    GlobalBlocs &operator=(const GlobalBlocs &) = delete;

    VolumeBloc &volume() { return m_volume; }
    UserTipsBloc &userTips() { return m_userTips; }
    static GlobalBlocs *&currentSlot();

private:
    VolumeBloc m_volume;
    UserTipsBloc m_userTips;
};

// Makes the app-wide state machines (the owner keeps and registers them).
std::unique_ptr<GlobalBlocs> createGlobalBlocs(VolumeOutput *output, AppSettings &settings);
// The registered ones, or null.
VolumeBloc *volumeBloc();
UserTipsBloc *userTipsBloc();
