/*
 * Keeps a tray icon's tooltip and menu in step with a status-bar controller and turns clicks into
 * calls on the callbacks it was given. The constructor builds the menu through refresh, and
 * itemChanged runs refresh again later. The icon itself comes only with install, which can fail,
 * so the tooltip is kept in m_toolTip until there is an icon to show it. Titles are translated
 * while the menu is built, so a language change has to reach rebuildMenu through the event filter.
 */
#include "tray_face.h"

#include "core/log/app_logger.h"
#include "lyric_strip_window.h"
#include "status_bar_control_view.h"
#include "status_bar_lyrics_controller.h"

#include <QCoreApplication>
#include <QEvent>
#include <QIcon>

namespace {
const QString tag = QStringLiteral("DesktopTrayManager");
} // namespace

// Translates at the moment of the call, so a title already placed in a menu keeps its old
// language; an unknown name gives a null string.
QString controlButtonTitle(const QString &name)
{
    if (name == QLatin1String("previous"))
        return QCoreApplication::translate("StatusBar", "Previous");
    if (name == QLatin1String("next"))
        return QCoreApplication::translate("StatusBar", "Next");
    if (name == QLatin1String("play"))
        return QCoreApplication::translate("StatusBar", "Play");
    if (name == QLatin1String("pause"))
        return QCoreApplication::translate("StatusBar", "Pause");
    if (name == QLatin1String("love"))
        return QCoreApplication::translate("StatusBar", "Love");
    if (name == QLatin1String("unlove"))
        return QCoreApplication::translate("StatusBar", "Unlove");
    return {};
}

TrayFace::TrayFace(StatusBarLyricsController &statusBar, Actions actions, QObject *parent)
    : QObject(parent)
    , m_statusBar(statusBar)
    , m_actions(std::move(actions))
{
    connect(&m_statusBar, &StatusBarLyricsController::itemChanged, this, &TrayFace::refresh);
    QCoreApplication::instance()->installEventFilter(this);
    refresh();
}

// Members are destroyed in reverse order of declaration, so the icon goes before the menu it
// points to but does not own.
TrayFace::~TrayFace() = default;

bool TrayFace::install()
{
    // A failed attempt leaves m_icon null, so install can be tried again; once it has succeeded,
    // further calls change nothing.
    if (m_icon)
        return true;
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    m_icon = std::make_unique<QSystemTrayIcon>(
        QIcon(QStringLiteral(":/Tonvale/Host/assets/icons/TrayIcon.svg")));
    m_icon->setContextMenu(&m_menu);
    m_icon->setToolTip(m_toolTip);
    connect(m_icon.get(), &QSystemTrayIcon::activated, this, &TrayFace::onActivated);
    m_icon->show();
    return true;
}

void TrayFace::onActivated(QSystemTrayIcon::ActivationReason reason)
{
    // A context click is only logged here, because Qt opens the menu given to setContextMenu by
    // itself.
    if (reason == QSystemTrayIcon::Trigger)
        onTrayIconMouseDown();
    else if (reason == QSystemTrayIcon::Context)
        logDebug(tag, QStringLiteral("onTrayIconRightMouseDown"));
}

void TrayFace::onTrayIconMouseDown()
{
    logDebug(tag, QStringLiteral("onTrayIconMouseDown"));
    // Without a windowVisible callback the window counts as hidden, so the click shows it.
    if (m_actions.windowVisible && m_actions.windowVisible()) {
        if (m_actions.hideWindow)
            m_actions.hideWindow();
    } else if (m_actions.showWindow) {
        m_actions.showWindow();
    }
}

bool TrayFace::eventFilter(QObject *watched, QEvent *event)
{
    // A filter on the application object also sees events sent to other objects; without the
    // watched check one language change could rebuild the menu many times.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::LanguageChange)
        rebuildMenu();
    return QObject::eventFilter(watched, event);
}

void TrayFace::refresh()
{
    // The play buttons are always offered; only the lyric line needs the strip (the status-bar
    // lyric switch).
    const StatusBarControlView *view = m_statusBar.statusBarView();
    const bool lyricShown = view && m_statusBar.statusItem();
    const QString toolTip = lyricShown ? view->lyricView()->text() : QStringLiteral("Tonvale");
    if (toolTip != m_toolTip) {
        m_toolTip = toolTip;
        if (m_icon)
            m_icon->setToolTip(m_toolTip);
    }
    // Lines come often; the menu changes only with the buttons.
    static const QStringList beforeTheFirstPush
        = {QStringLiteral("previous"), QStringLiteral("play"), QStringLiteral("next")};
    const QStringList buttons = view && !view->displayedButtons().isEmpty()
        ? view->displayedButtons()
        : beforeTheFirstPush;
    if (m_menuBuilt && buttons == m_menuButtons)
        return;
    m_menuButtons = buttons;
    rebuildMenu();
}

void TrayFace::rebuildMenu()
{
    m_menuBuilt = true;
    m_menu.clear();
    const bool shown = !m_menuButtons.isEmpty();
    if (shown) {
        for (const QString &name : m_menuButtons) {
            if (!StatusBarControlView::isButtonName(name))
                continue;
            // The lambda holds its own copy of the name, since m_menuButtons is replaced when the
            // buttons change.
            m_menu.addAction(controlButtonTitle(name), this,
                [this, name] { m_statusBar.sendPlayControl(name); });
        }
        // The loop may have skipped every name, and then the menu starts with "Show window" and no
        // separator above it.
        if (!m_menu.isEmpty())
            m_menu.addSeparator();
    }
    m_menu.addAction(QCoreApplication::translate("StatusBar", "Show window"), this, [this] {
        if (m_actions.showWindow)
            m_actions.showWindow();
    });
    m_menu.addAction(QCoreApplication::translate("StatusBar", "Quit"), this, [this] {
        if (m_actions.quit)
            m_actions.quit();
    });
}
