/*
 * Turns menu choices, which arrive as names, into calls of the environment's functions or events
 * for the hotkey bloc. The play mode is read afresh through the environment each time; m_shownMode
 * holds just the last announced mode, so that refreshPlayMode can tell whether the menu needs a
 * signal. Environment functions may be left unset: the mode then counts as PlayMode::all, and the
 * other actions do nothing.
 */
#include "menu_bar_controller.h"

#include "shell/hotkeys/hotkey_bloc.h"

#include <QCoreApplication>

// m_env must be initialised before m_shownMode, because playMode() already reads it here; the
// member order in the class ensures that.
MenuBarController::MenuBarController(Environment env, QObject *parent)
    : QObject(parent)
    , m_env(std::move(env))
    , m_shownMode(playMode())
{
}

PlayMode MenuBarController::playMode() const
{
    return m_env.playMode ? m_env.playMode() : PlayMode::all;
}

void MenuBarController::refreshPlayMode()
{
    const PlayMode mode = playMode();
    if (mode == m_shownMode)
        return;
    m_shownMode = mode;
    Q_EMIT playModeChanged();
}

void MenuBarController::press(const QString &action, bool force)
{
    // An unknown name is not dropped: it reaches the bloc as HotKeyAction::none.
    const HotKeyAction value = enumFromName<HotKeyAction>(action).value_or(HotKeyAction::none);
    if (m_hotkeys)
        m_hotkeys->add(PressHotkeyEvent{value, force});
}

QString MenuBarController::playModeDisplayName(PlayMode mode)
{
    switch (mode) {
    case PlayMode::all:
        return QCoreApplication::translate("MenuBar", "Sequential Play");
    case PlayMode::shuffle:
        return QCoreApplication::translate("MenuBar", "Shuffle Play");
    case PlayMode::one:
        return QCoreApplication::translate("MenuBar", "Single Loop");
    }
    return {};
}

QString MenuBarController::playModeTitle(const QString &mode) const
{
    const std::optional<PlayMode> value = enumFromName<PlayMode>(mode);
    if (!value)
        return {};
    const QString mark = *value == playMode() ? QStringLiteral("✓ ") : QStringLiteral("\u3000 ");
    return mark + playModeDisplayName(*value);
}

void MenuBarController::switchPlayMode(const QString &mode)
{
    const std::optional<PlayMode> value = enumFromName<PlayMode>(mode);
    if (!value || *value == playMode() || !m_env.switchPlayMode)
        return;
    // No signal is sent here; the menu changes once refreshPlayMode sees the new mode.
    m_env.switchPlayMode(*value);
}

MenuBarController::HelpAddresses MenuBarController::HelpAddresses::fromBuild()
{
    return {QUrl(QStringLiteral(TONVALE_FAQ_URL)), QUrl(QStringLiteral(TONVALE_WEBSITE_URL)),
        QUrl(QStringLiteral(TONVALE_FEEDBACK_URL))};
}

QUrl MenuBarController::helpAddress(const QString &page) const
{
    if (page == QLatin1String("faq"))
        return m_env.help.faq;
    if (page == QLatin1String("website"))
        return m_env.help.website;
    if (page == QLatin1String("feedback"))
        return m_env.help.feedback;
    return {};
}

bool MenuBarController::hasHelp(const QString &page) const
{
    const QUrl address = helpAddress(page);
    // An unknown page gives an empty address, so it counts as having no help.
    return !address.isEmpty() && address.isValid();
}

void MenuBarController::openHelp(const QString &page)
{
    const QUrl address = helpAddress(page);
    if (hasHelp(page) && m_env.openUrl)
        m_env.openUrl(address);
}

void MenuBarController::quit()
{
    if (m_env.quit)
        m_env.quit();
}
