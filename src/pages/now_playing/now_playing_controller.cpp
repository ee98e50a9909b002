/*
 * Turns player, music bar and theme events into two results: the cover's rotation state and the
 * request to keep the display awake. The free functions hold the bare rules; the controller
 * gathers their inputs through its environment and publishes a change by signal. applyRotation and
 * checkKeepScreenOn recompute from current values, so a handler updates its fields first and calls
 * them afterwards. The page form and the overlay form share this state but follow different rules,
 * chosen by m_overlay.
 */
#include "pages/now_playing/now_playing_controller.h"

#include "core/async/detached.h"
#include "core/util/current_instance.h"
#include "playback/audio_player.h"
#include "playback/player_manager.h"
#include "service/settings/app_settings.h"
#include "shell/music_bar/music_bar_model.h"
#include "shell/window/screen_saver_inhibitor.h"
#include "views/covers/image_switcher_controller.h"

#include <QCoreApplication>

// Total over int: 5 gives "Lyrics", and a negative position falls through to "Suggestion".
QString nowPlayingTabTitle(int position)
{
    if (position >= 2)
        return QCoreApplication::translate("NowPlayingTab", "Lyrics");
    if (position == 1)
        return QCoreApplication::translate("NowPlayingTab", "Song");
    return QCoreApplication::translate("NowPlayingTab", "Suggestion");
}

// A paused circle cover gives stopped and so keeps its angle; a square cover gives reset whether
// or not a song plays.
CoverRotation pageCoverRotation(bool playing, bool circleStyle, bool powerSaveMode)
{
    if (powerSaveMode || !circleStyle)
        return CoverRotation::reset;
    return playing ? CoverRotation::running : CoverRotation::stopped;
}

// Differs from the page rule for the square style: without power-save mode this returns stopped
// where the page returns reset.
CoverRotation overlayCoverRotation(bool playing, bool circleStyle, bool powerSaveMode)
{
    if (playing && circleStyle && !powerSaveMode)
        return CoverRotation::running;
    return powerSaveMode ? CoverRotation::reset : CoverRotation::stopped;
}

// An empty result and false are different answers: on empty the caller leaves the inhibitor
// untouched, on false it releases the display.
std::optional<bool> overlayKeepsScreenOn(bool autoKeepScreenOn, bool playing, bool nowPlayingShown)
{
    if (!autoKeepScreenOn)
        return std::nullopt;
    return playing && nowPlayingShown;
}

NowPlayingController::Environment NowPlayingController::appEnvironment()
{
    Environment env;
    env.player = playerManager();
    env.bar = CurrentInstance<MusicBarModel>::find();
    env.inhibitor = CurrentInstance<ScreenSaverInhibitor>::find();
    // The settings are wrapped in functions so that each evaluation reads the value of that
    // moment, not the one at construction. The image switcher stays empty here and the constructor
    // creates it.
    env.circleStyle
        = [] { return AppSettings::instance().theme.albumCoverStyle == AlbumCoverStyle::circle; };
    env.powerSaveMode = [] { return AppSettings::instance().theme.powerSaveMode; };
    env.autoKeepScreenOn = [] { return AppSettings::instance().personalization.autoKeepScreenOn; };
    return env;
}

NowPlayingController::NowPlayingController(QObject *parent)
    : NowPlayingController(appEnvironment(), parent)
{
}

// The switcher is moved out of m_env, which must therefore be initialised before m_imageSwitcher,
// as the member order in the class ensures. After that m_env.imageSwitcher is null, so use
// m_imageSwitcher.
NowPlayingController::NowPlayingController(Environment environment, QObject *parent)
    : QObject(parent)
    , m_env(std::move(environment))
    , m_imageSwitcher(m_env.imageSwitcher ? std::move(m_env.imageSwitcher)
                                          : std::make_unique<ImageSwitcherController>())
{
    // Seeds the state from the item already playing, since the signal connected below reports
    // later changes alone.
    if (m_env.player)
        m_item = m_env.player->currentItem();
    m_lyricOffset = m_item ? int(m_item->artwork.lyricOffsetMs) : 0;
    if (m_env.bar)
        connect(m_env.bar, &MusicBarModel::nowPlayingPanelShownChanged, this,
            &NowPlayingController::onNowPlayingFlag);
    if (m_env.player) {
        connect(
            m_env.player, &PlayerManager::currentItemChanged, this, &NowPlayingController::onItem);
        connect(m_env.player, &PlayerManager::playingChanged, this, [this] {
            applyRotation();
            checkKeepScreenOn();
        });
    }
    // The forced notify matters because circleCover shares rotationChanged: with power-save mode
    // on, a switch from circle to square leaves the rotation at reset, yet QML must read the style
    // again.
    m_appearance = appEventBus().on<ThemeSettingsSavedEvent>(
        this, [this](const ThemeSettingsSavedEvent &) { applyRotation(true); });
    applyRotation();
    runDetached(this, m_imageSwitcher->setCover(m_item ? m_item->artwork.coverFile : std::nullopt));
}

NowPlayingController::~NowPlayingController()
{
    // Releases the display just when the last request from here was to stay awake, so closing an
    // idle page sends nothing.
    if (m_keepsScreenOn && m_env.inhibitor)
        m_env.inhibitor->setKeepAwake(false);
}

bool NowPlayingController::playing() const
{
    const AudioPlayer *current = m_env.player ? m_env.player->currentPlayer() : nullptr;
    return current && current->isPlaying();
}

bool NowPlayingController::circleCover() const
{
    // Without a style callback the cover counts as a circle, whereas a missing power-save callback
    // counts as off in applyRotation.
    return !m_env.circleStyle || m_env.circleStyle();
}

QUrl NowPlayingController::coverSource() const
{
    if (m_item && m_item->artwork.coverFile)
        return QUrl::fromLocalFile(*m_item->artwork.coverFile);
    return QUrl(QStringLiteral("qrc:/Tonvale/Shell/assets/icons/app_icon.svg"));
}

// Emits when the computed state differs from the stored one, or in any case when notify is set for
// callers that changed something else behind the same signal.
void NowPlayingController::applyRotation(bool notify)
{
    const bool powerSave = m_env.powerSaveMode && m_env.powerSaveMode();
    const CoverRotation next = m_overlay ? overlayCoverRotation(playing(), circleCover(), powerSave)
                                         : pageCoverRotation(playing(), circleCover(), powerSave);
    if (next != m_rotation || notify) {
        m_rotation = next;
        Q_EMIT rotationChanged();
    }
}

void NowPlayingController::checkKeepScreenOn()
{
    if (m_overlay) {
        const bool shown = m_env.bar && m_env.bar->nowPlayingPanelShown();
        const std::optional<bool> awake = overlayKeepsScreenOn(
            m_env.autoKeepScreenOn && m_env.autoKeepScreenOn(), playing(), shown);
        // With the setting off, neither m_keepsScreenOn nor the inhibitor changes, so an earlier
        // awake request is still remembered and the destructor releases it.
        if (!awake)
            return;
        m_keepsScreenOn = *awake;
        if (m_env.inhibitor)
            m_env.inhibitor->setKeepAwake(*awake);
        return;
    }
    if (!m_env.autoKeepScreenOn || !m_env.autoKeepScreenOn())
        return;
    // The page asks for the display on its last tab alone: index 1 in the large layout (2 - 1),
    // index 2 otherwise (3 - 1).
    const int last = (m_largeLayout ? kTwoTabs : kThreeTabs) - 1;
    const bool shown = m_env.bar && m_env.bar->nowPlayingPanelShown();
    const bool awake = shown && activeTabIndex() == last && playing();
    m_keepsScreenOn = awake;
    if (m_env.inhibitor)
        m_env.inhibitor->setKeepAwake(awake);
}

void NowPlayingController::onNowPlayingFlag()
{
    // Must run first, because the condition below reads the m_keepsScreenOn it may have just
    // updated.
    checkKeepScreenOn();
    // The overlay shows the cover again the next time it opens.
    if (m_overlay && !m_keepsScreenOn)
        setLeftView(0);
}

void NowPlayingController::setOverlay(bool overlay)
{
    if (overlay == m_overlay)
        return;
    m_overlay = overlay;
    Q_EMIT overlayChanged();
    applyRotation(true);
}

void NowPlayingController::setLeftView(int view)
{
    // Clamping comes before the comparison, so asking for view 5 while 1 is shown emits nothing.
    view = std::clamp(view, 0, 1);
    if (view == m_leftView)
        return;
    m_leftView = view;
    Q_EMIT leftViewChanged();
}

void NowPlayingController::onItem(const std::optional<AudioInfo> &item)
{
    m_item = item;
    applyRotation();
    runDetached(this, m_imageSwitcher->setCover(item ? item->artwork.coverFile : std::nullopt));
    // The offset has to be stored before itemChanged goes out, since QML reads lyricOffset again
    // on that signal; no item means 0.
    m_lyricOffset = item ? int(item->artwork.lyricOffsetMs) : 0;
    Q_EMIT itemChanged();
}

void NowPlayingController::setLyricFlag(bool flag)
{
    if (flag == m_lyricFlag)
        return;
    m_lyricFlag = flag;
    Q_EMIT lyricFlagChanged();
}

void NowPlayingController::setThreeTabIndex(int index)
{
    // An index of 7 becomes 2. The new tab may be the last one or stop being it, hence the
    // keep-awake check after the signal.
    index = std::clamp(index, 0, kThreeTabs - 1);
    if (index == m_threeTabIndex)
        return;
    m_threeTabIndex = index;
    Q_EMIT tabsChanged();
    checkKeepScreenOn();
}

void NowPlayingController::setTwoTabIndex(int index)
{
    index = std::clamp(index, 0, kTwoTabs - 1);
    if (index == m_twoTabIndex)
        return;
    m_twoTabIndex = index;
    Q_EMIT tabsChanged();
    checkKeepScreenOn();
}

void NowPlayingController::setLargeLayout(bool large)
{
    if (large == m_largeLayout)
        return;
    // Each tab set keeps its own index, so changing the layout switches which one activeTabIndex
    // reports and overwrites neither.
    m_largeLayout = large;
    Q_EMIT tabsChanged();
}

void NowPlayingController::applyInitialTab()
{
    if (m_initialTabApplied)
        return;
    m_initialTabApplied = true;
    // The fields are written directly, not through the setters, so one tabsChanged covers both
    // sets. The flag is not cleared again, so a later layout pass cannot undo the user's choice of
    // tab.
    m_threeTabIndex = 1;
    m_twoTabIndex = 1;
    Q_EMIT tabsChanged();
    checkKeepScreenOn();
}

void NowPlayingController::lyricViewWorking(bool working)
{
    // The two flags are opposites, so being unequal means the state already fits: working true
    // with swiping enabled passes this test and turns swiping off.
    if (working != m_tabSwipeEnabled)
        return;
    m_tabSwipeEnabled = !working;
    Q_EMIT tabsChanged();
}
