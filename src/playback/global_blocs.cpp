#include "playback/global_blocs.h"

#include <memory>
#include <stdexcept>

namespace {
std::unique_ptr<VolumeBloc> g_volume;
std::unique_ptr<UserTipsBloc> g_userTips;
} // namespace

void createGlobalBlocs(VolumeOutput *output)
{
    if (g_volume || g_userTips)
        throw std::logic_error("the global state machines exist already");
    g_volume = std::make_unique<VolumeBloc>(output);
    g_userTips = std::make_unique<UserTipsBloc>();
}

VolumeBloc *volumeBloc()
{
    return g_volume.get();
}

UserTipsBloc *userTipsBloc()
{
    return g_userTips.get();
}

void resetGlobalBlocsForTest()
{
    g_volume.reset();
    g_userTips.reset();
}
