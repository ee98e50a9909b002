#pragma once

#include <QObject>
#include <QSet>
#include <QStringList>

// A stand-in of the desktop's screen saver on a private bus: it hands out cookies and keeps
// the inhibits in force.
class ScreenSaverService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QSet<uint> active;
    QStringList calls;

public Q_SLOTS:
    uint Inhibit(const QString &application, const QString &reason)
    {
        calls << QStringLiteral("Inhibit(%1, %2)").arg(application, reason);
        active.insert(++m_last);
        return m_last;
    }
    void UnInhibit(uint cookie)
    {
        calls << QStringLiteral("UnInhibit(%1)").arg(cookie);
        active.remove(cookie);
    }

private:
    uint m_last = 40;
};
