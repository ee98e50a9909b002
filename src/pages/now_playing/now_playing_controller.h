#pragma once

#include "core/event_bus/app_event_bus.h"
#include "playback/audio_info.h"
#include "views/covers/image_switcher_controller.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class MusicBarModel;
class PlayerManager;
class ScreenSaverInhibitor;

// The title of the tab (NowPlayingTab) at a position: 0 "Suggestion", 1 "Song", 2 and more
// "Lyrics".
QString nowPlayingTabTitle(int position);

// How the cover disc turns: back at its start angle, turning (one turn per 20 seconds), or
// standing where it stopped.
enum class CoverRotation { reset, running, stopped };

// The disc rule of the now-playing page: power-save mode or the square style reset it, else it
// turns while a song plays and stops where it is otherwise.
CoverRotation pageCoverRotation(bool playing, bool circleStyle, bool powerSaveMode);
// The rule of the desktop overlay: it turns while a song plays in the circle style without
// power-save mode; power-save mode resets it; otherwise it only stops.
CoverRotation overlayCoverRotation(bool playing, bool circleStyle, bool powerSaveMode);
// The overlay's keep-screen-on check: none when the setting is off (the display is left alone,
// the check counts as failed); else awake while a song plays and the now-playing flag is set.
std::optional<bool> overlayKeepsScreenOn(bool autoKeepScreenOn, bool playing, bool nowPlayingShown);

// The state the now-playing page shares with its player panel, from the page's opening to its
// closing: the backdrop switcher (owned: it goes with the controller), the lyric notifiers, the
// two tab sets, the cover disc's rotation and the keep-screen-on rule.
class NowPlayingController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ImageSwitcherController *imageSwitcher READ imageSwitcher CONSTANT)
    Q_PROPERTY(int lyricOffset READ lyricOffset NOTIFY itemChanged)
    Q_PROPERTY(bool lyricFlag READ lyricFlag WRITE setLyricFlag NOTIFY lyricFlagChanged)
    Q_PROPERTY(int threeTabIndex READ threeTabIndex WRITE setThreeTabIndex NOTIFY tabsChanged)
    Q_PROPERTY(int twoTabIndex READ twoTabIndex WRITE setTwoTabIndex NOTIFY tabsChanged)
    Q_PROPERTY(bool largeLayout READ largeLayout WRITE setLargeLayout NOTIFY tabsChanged)
    Q_PROPERTY(int activeTabIndex READ activeTabIndex NOTIFY tabsChanged)
    Q_PROPERTY(bool tabSwipeEnabled READ tabSwipeEnabled NOTIFY tabsChanged)
    Q_PROPERTY(bool initialTabApplied READ initialTabApplied NOTIFY tabsChanged)
    Q_PROPERTY(int rotation READ rotationValue NOTIFY rotationChanged)
    Q_PROPERTY(bool circleCover READ circleCover NOTIFY rotationChanged)
    Q_PROPERTY(QUrl coverSource READ coverSource NOTIFY itemChanged)
    // The desktop overlay's form: its own disc rule and keep-screen-on check, and its left view.
    Q_PROPERTY(bool overlay READ overlay WRITE setOverlay NOTIFY overlayChanged)
    // The overlay's left half: 0 the cover, 1 the suggestion list.
    Q_PROPERTY(int leftView READ leftView WRITE setLeftView NOTIFY leftViewChanged)

public:
    static constexpr int kThreeTabs = 3;
    static constexpr int kTwoTabs = 2;
    static constexpr int kRotationPeriodMs = 20000;

    // What the controller follows; the default is the app's.
    struct Environment
    {
        QPointer<PlayerManager> player;
        // The shell's now-playing flag.
        QPointer<MusicBarModel> bar;
        QPointer<ScreenSaverInhibitor> inhibitor;
        std::function<bool()> circleStyle;
        std::function<bool()> powerSaveMode;
        std::function<bool()> autoKeepScreenOn;
        std::unique_ptr<ImageSwitcherController> imageSwitcher;
    };
    static Environment appEnvironment();

    explicit NowPlayingController(QObject *parent = nullptr);
    explicit NowPlayingController(Environment environment, QObject *parent = nullptr);
    // Lets the display sleep again when this page kept it awake.
    ~NowPlayingController() override;

    ImageSwitcherController *imageSwitcher() const { return m_imageSwitcher.get(); }
    int lyricOffset() const { return m_lyricOffset; }
    bool lyricFlag() const { return m_lyricFlag; }
    void setLyricFlag(bool flag);
    int threeTabIndex() const { return m_threeTabIndex; }
    void setThreeTabIndex(int index);
    int twoTabIndex() const { return m_twoTabIndex; }
    void setTwoTabIndex(int index);
    bool largeLayout() const { return m_largeLayout; }
    void setLargeLayout(bool large);
    // The index of the active tab set: two tabs in the large layout, three otherwise.
    int activeTabIndex() const { return m_largeLayout ? m_twoTabIndex : m_threeTabIndex; }
    bool tabSwipeEnabled() const { return m_tabSwipeEnabled; }
    bool initialTabApplied() const { return m_initialTabApplied; }
    CoverRotation rotation() const { return m_rotation; }
    int rotationValue() const { return int(m_rotation); }
    bool circleCover() const;
    QUrl coverSource() const;
    bool overlay() const { return m_overlay; }
    void setOverlay(bool overlay);
    int leftView() const { return m_leftView; }
    void setLeftView(int view);
    // Whether this page keeps the display awake now.
    bool keepsScreenOn() const { return m_keepsScreenOn; }

    // The panel's first layout: both tab sets go to their second tab, once.
    Q_INVOKABLE void applyInitialTab();
    // The lyric view reports whether the user works in it: swiping between tabs is off then.
    Q_INVOKABLE void lyricViewWorking(bool working);

Q_SIGNALS:
    void itemChanged();
    void lyricFlagChanged();
    void tabsChanged();
    void rotationChanged();
    void overlayChanged();
    void leftViewChanged();

private:
    bool playing() const;
    void applyRotation(bool notify = false);
    void checkKeepScreenOn();
    void onNowPlayingFlag();
    void onItem(const std::optional<AudioInfo> &item);

    Environment m_env;
    std::unique_ptr<ImageSwitcherController> m_imageSwitcher;
    std::optional<AudioInfo> m_item;
    int m_lyricOffset = 0;
    bool m_lyricFlag = false;
    int m_threeTabIndex = 0;
    int m_twoTabIndex = 0;
    bool m_tabSwipeEnabled = true;
    bool m_largeLayout = true;
    bool m_initialTabApplied = false;
    CoverRotation m_rotation = CoverRotation::reset;
    bool m_keepsScreenOn = false;
    bool m_overlay = false;
    int m_leftView = 0;
    EventSubscription m_appearance;
};
