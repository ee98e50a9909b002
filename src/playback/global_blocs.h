#pragma once

#include "core/bloc/user_tips_bloc.h"
#include "playback/volume_bloc.h"

// The two app-wide state machines that live for the whole process. createGlobalBlocs makes
// them once (a second call throws std::logic_error); the root view hands out these objects.
void createGlobalBlocs(VolumeOutput *output);
VolumeBloc *volumeBloc();
UserTipsBloc *userTipsBloc();
// Tests only.
void resetGlobalBlocsForTest();
