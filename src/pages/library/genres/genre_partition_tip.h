#pragma once

#include "core/bloc/user_tips_bloc.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <optional>

// The once-only tip of the genres page on Jellyfin and Emby servers: their genre list needs a
// chosen library section. Shown when the tips machine says a genres page opened, until the
// user answers it; either answer stores "genre_partition_user_tips_flag" in the player
// settings, and "Go to Settings" then opens the library's page. Closing the dialog without an
// answer stores nothing.
class GenrePartitionTip : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *flag = "genre_partition_user_tips_flag";

    explicit GenrePartitionTip(UserTipsBloc &tips, QObject *parent = nullptr);
    ~GenrePartitionTip() override;

    // One state of the tips machine: the tip when it is due.
    void onState(const UserTipsBlocState &state);
    // The tip itself; done when it was answered or dismissed (tests wait for it).
    QCoro::Task<void> showTip();
    // Whether the current server and the stored answers call for the tip.
    static bool due();
    // A tip is on screen, waiting for its answer.
    bool showing() const { return m_showing; }

private:
    std::optional<QCoro::Task<void>> m_shown;
    bool m_showing = false;
};
