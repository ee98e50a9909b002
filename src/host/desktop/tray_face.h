#pragma once

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>

class StatusBarLyricsController;

// The status item's second face: the icon in the panel's status area. Its tooltip is the
// current lyric line while the lyric strip shows (the status-bar lyric switch); its menu holds
// the play buttons the app sent last, whatever that switch says (previous, play and next before
// the first), then "Show window" and "Quit"; a click
// shows the hidden window or hides the shown one. Desktops without a status area (and Xvfb)
// have no icon: the menu still exists, and the lyric strip and a second start reach the
// window without it.
class TrayFace : public QObject
{
    Q_OBJECT
public:
    struct Actions
    {
        std::function<bool()> windowVisible;
        std::function<void()> showWindow;
        std::function<void()> hideWindow;
        std::function<void()> quit;
    };

    TrayFace(StatusBarLyricsController &statusBar, Actions actions, QObject *parent = nullptr);
    ~TrayFace() override;

    // Shows the icon when the desktop has a status area; false when it has none.
    bool install();
    bool isShown() const { return m_icon && m_icon->isVisible(); }
    QSystemTrayIcon *icon() const { return m_icon.get(); }
    QMenu &menu() { return m_menu; }
    QString toolTip() const { return m_toolTip; }

    // The icon's events, as the status area reports them.
    void onTrayIconMouseDown();
    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuildMenu();
    void onActivated(QSystemTrayIcon::ActivationReason reason);

    StatusBarLyricsController &m_statusBar;
    Actions m_actions;
    QMenu m_menu;
    std::unique_ptr<QSystemTrayIcon> m_icon;
    QString m_toolTip;
    QStringList m_menuButtons;
    bool m_menuBuilt = false;
};

// The menu title of a control button ("Previous", "Pause", ...).
QString controlButtonTitle(const QString &name);
