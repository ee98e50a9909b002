/*
 * Holds the flags that decide whether the login page is shown, and sends one shared signal when
 * they change. Hiding the page for the receiver page remembers whether a server was missing, and
 * receiverClosed uses that note once to bring the login back.
 */
#include "shell/login_page_switch.h"

#include "service/settings/app_settings.h"
#include "shell/qml_singleton.h"

namespace {

bool noServerConfigured()
{
    const AppSettings *settings = CurrentInstance<AppSettings>::find();
    return !settings || settings->musicServer.servers().empty();
}

} // namespace

void LoginPageSwitch::setShowLogin(bool show)
{
    if (m_showLogin == show)
        return;
    m_showLogin = show;
    Q_EMIT changed();
}

void LoginPageSwitch::setAddingServer(bool adding)
{
    if (m_addingServer == adding)
        return;
    m_addingServer = adding;
    Q_EMIT changed();
}

void LoginPageSwitch::showForAdding()
{
    // Forgets a pending return, so a later receiverClosed does nothing.
    m_returnsAfterReceiver = false;
    m_addingServer = true;
    m_showLogin = true;
    Q_EMIT changed();
}

void LoginPageSwitch::hide()
{
    m_addingServer = false;
    m_showLogin = false;
    Q_EMIT changed();
}

void LoginPageSwitch::hideForReceiver()
{
    // Set before hide(), whose signal makes listeners read this flag too.
    m_returnsAfterReceiver = noServerConfigured();
    hide();
}

void LoginPageSwitch::receiverClosed()
{
    if (!m_returnsAfterReceiver)
        return;
    m_returnsAfterReceiver = false;
    // Checked again, because a server may have been added while the receiver page was open.
    if (noServerConfigured())
        m_showLogin = true;
    Q_EMIT changed();
}

LoginPageSwitch *LoginPageSwitch::create(QQmlEngine *engine, QJSEngine *)
{
    return appOwnedSingleton<LoginPageSwitch>(engine);
}

LoginPageSwitch *&LoginPageSwitch::currentSlot()
{
    static LoginPageSwitch *slot = nullptr;
    return slot;
}
