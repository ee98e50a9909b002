#pragma once

#include "core/channel/method_channel.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class LyricStripWindow;
class StatusBarControlView;

// The host's end of the status-bar channel "cn.plovik.tonvale/statusbar". The app tells it to
// show or hide the status item, which buttons it offers and which lyric line it scrolls; the
// item here is the lyric strip window, and the tray icon (TrayFace) follows the same view. The
// user's button presses go back to the app as "playControl" calls.
class StatusBarLyricsController : public QObject
{
    Q_OBJECT
public:
    static constexpr double defaultWidth = 300.0;

    explicit StatusBarLyricsController(QObject *parent = nullptr);
    ~StatusBarLyricsController() override;

    // Opens the channel's host end on the registered channel registry.
    void setUpChannel();
    // Answers each call once: the three handled methods with an empty success (whatever their
    // arguments), any other one as not implemented.
    QCoro::Task<QVariant> handleMethodCall(QString method, QVariantMap arguments);
    // Sends "playControl" with {type} to the app, without waiting for its answer.
    void sendPlayControl(const QString &type);

    void showStatusItems(std::optional<QStringList> buttons, std::optional<double> width);
    void hideStatusItems();
    // The buttons alone (the tray icon's menu): kept on the control view, no strip is shown.
    void updateStatusButtons(const QStringList &buttons);
    // Absent: the product name; a value that is no text changes nothing.
    void updateLyrics(const QVariantMap &arguments);

    // None until the first "showStatusItems" and again after "hideStatusItems".
    LyricStripWindow *statusItem() const { return m_statusItem.get(); }
    // Made at the first "showStatusItems" and kept from then on.
    StatusBarControlView *statusBarView() const { return m_statusBarView.get(); }
    double statusItemWidth() const { return m_statusItemWidth; }

    // What the strip's app button does (the host's window side).
    std::function<void()> toggleAppWindow;

Q_SIGNALS:
    // The item appeared, went or changed its buttons or line.
    void itemChanged();

private:
    void makeView();

    std::unique_ptr<StatusBarControlView> m_statusBarView; // outlives every item
    std::unique_ptr<LyricStripWindow> m_statusItem;
    bool m_channelOpen = false;
    double m_statusItemWidth = defaultWidth;
};
