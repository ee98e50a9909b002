/*
 * Turns a wanted on/off state into Inhibit and UnInhibit calls on the session bus. setKeepAwake()
 * records the wish, then inhibit() or release() acts on it as far as the current state allows.
 * m_pending marks a call without an answer yet, and m_cookie the number needed to undo it. The
 * reply handler checks the wish again, since it may have changed meanwhile.
 */
#include "shell/window/screen_saver_inhibitor.h"

#include "core/log/app_logger.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {
const QString kInhibitTag = QStringLiteral("ScreenSaverInhibitor");

QDBusMessage screenSaverCall(const QString &method)
{
    return QDBusMessage::createMethodCall(QString::fromLatin1(ScreenSaverInhibitor::kService),
        QString::fromLatin1(ScreenSaverInhibitor::kPath),
        QString::fromLatin1(ScreenSaverInhibitor::kService), method);
}
} // namespace

ScreenSaverInhibitor::ScreenSaverInhibitor(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
}

ScreenSaverInhibitor::~ScreenSaverInhibitor()
{
    // NoBlock sends the message without waiting for an answer, so destruction is not held up by
    // the service.
    if (m_cookie) {
        QDBusMessage call = screenSaverCall(QStringLiteral("UnInhibit"));
        call << *m_cookie;
        m_bus.call(call, QDBus::NoBlock);
    }
}

ScreenSaverInhibitor *&ScreenSaverInhibitor::currentSlot()
{
    static ScreenSaverInhibitor *current = nullptr;
    return current;
}

void ScreenSaverInhibitor::setKeepAwake(bool keepAwake)
{
    // A repeated wish sends nothing, even after a failed Inhibit: trying again takes a false
    // followed by a true.
    if (keepAwake == m_wanted)
        return;
    m_wanted = keepAwake;
    if (m_wanted)
        inhibit();
    else
        release();
}

void ScreenSaverInhibitor::inhibit()
{
    // Keeps at most one inhibit in force. With true, false, true during one pending call, the last
    // request stops here and the arriving cookie is simply kept.
    if (m_cookie || m_pending)
        return;
    if (!m_bus.isConnected()) {
        // exchange() returns the old flag, so only the first failure is logged, whether it is a
        // missing bus or an error reply.
        if (!std::exchange(m_failedOnce, true))
            logWarning(kInhibitTag, QStringLiteral("no session bus: the display may sleep"));
        return;
    }
    QDBusMessage call = screenSaverCall(QStringLiteral("Inhibit"));
    call << QStringLiteral("Tonvale") << QStringLiteral("Playing music");
    m_pending = true;
    // Being the watcher's parent and the connection's context, this object gets no callback once
    // destroyed.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
        [this](QDBusPendingCallWatcher *finished) {
            // Deferred because the watcher is still emitting the signal that runs this handler.
            finished->deleteLater();
            m_pending = false;
            const QDBusPendingReply<quint32> reply = *finished;
            if (reply.isError()) {
                if (!std::exchange(m_failedOnce, true))
                    logWarning(kInhibitTag, reply.error().message());
                return;
            }
            m_cookie = reply.value();
            Q_EMIT stateChanged();
            // Released while the call was on its way.
            if (!m_wanted)
                release();
        });
}

void ScreenSaverInhibitor::release()
{
    if (!m_cookie)
        return; // an Inhibit on its way is released when its cookie arrives
    QDBusMessage call = screenSaverCall(QStringLiteral("UnInhibit"));
    // Empties m_cookie while taking its value, so a second release sends nothing and
    // stateChanged() listeners already see no cookie.
    call << *std::exchange(m_cookie, std::nullopt);
    m_bus.asyncCall(call);
    Q_EMIT stateChanged();
}
