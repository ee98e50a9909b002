/*
 * Reports key presses and releases through an event filter on the application object, which is
 * installed only while `enabled` is true.
 */
#include "pages/now_playing/tv_key_activity.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWindow>

TvKeyActivity::TvKeyActivity(QObject *parent)
    : QObject(parent)
{
}

TvKeyActivity::~TvKeyActivity()
{
    // Takes the filter off and, if it was on, still emits enabledChanged during destruction.
    setEnabled(false);
}

void TvKeyActivity::setEnabled(bool on)
{
    if (on == m_enabled)
        return;
    m_enabled = on;
    if (on) {
        m_watched = QCoreApplication::instance();
        if (m_watched)
            m_watched->installEventFilter(this);
    } else if (m_watched) {
        // The QPointer is null if the application object went first; then only the flag changes.
        m_watched->removeEventFilter(this);
        m_watched = nullptr;
    }
    Q_EMIT enabledChanged();
}

bool TvKeyActivity::eventFilter(QObject *watched, QEvent *event)
{
    // A key reaches the window first, then its items: counted once, at the window.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        && qobject_cast<QWindow *>(watched)) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Auto-repeat is not filtered out, so a held key can emit many times.
        Q_EMIT keyEvent(key->key(), event->type() == QEvent::KeyPress);
    }
    return QObject::eventFilter(watched, event);
}
