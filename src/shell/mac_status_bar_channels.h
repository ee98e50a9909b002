#pragma once

#include "core/channel/method_channel.h"

#include <QStringList>

#include <optional>

// What the status-bar buttons act on: the playback side, handed in by the composition root.
class StatusBarControls
{
public:
    virtual ~StatusBarControls() = default;
    virtual void playOrPause() = 0;
    virtual void next() = 0;
    virtual void previous() = 0;
    // Flips the current song's stored favourite flag; nothing without a current song.
    virtual void toggleFavourite() = 0;
};

// The app side of the status-bar channel "cn.plovik.tonvale/statusbar": the pushes that show,
// hide and feed the host's lyric item, and the handler of its button presses ("playControl").
class MacStatusBarChannels
{
public:
    static constexpr const char *channelName = "cn.plovik.tonvale/statusbar";

    explicit MacStatusBarChannels(StatusBarControls *controls = nullptr);
    // Leaves the app-wide slot empty when it is the one registered there.
    ~MacStatusBarChannels();
    static MacStatusBarChannels *&currentSlot();

    // A failure reported by the host is logged and swallowed; a missing host propagates.
    QCoro::Task<void> showStatusItems(std::optional<QStringList> buttons = std::nullopt,
        std::optional<double> width = std::nullopt);
    QCoro::Task<void> hideStatusItems();
    QCoro::Task<void> updateLyrics(std::optional<QString> lyric);
    // The play buttons alone, for the tray icon's menu: the host keeps them without showing the
    // lyric strip (sent while the status-bar lyric is off).
    QCoro::Task<void> updateStatusButtons(QStringList buttons);

    // Installs onStatusBarPlayControl as the handler of the host's calls.
    void registerStatusBarHandler();
    QCoro::Task<QVariant> onStatusBarPlayControl(QString method, QVariantMap arguments);

    void setControls(StatusBarControls *controls) { m_controls = controls; }

private:
    QCoro::Task<void> send(QString method, QVariantMap arguments, QString failureText);
    StatusBarControls *m_controls;
};

// The instance the start-up registers (CurrentInstance); none before that: pushes are then
// skipped.
MacStatusBarChannels *macStatusBarChannels();
