#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <optional>

// Keeps the display awake while asked to, through the desktop's org.freedesktop.ScreenSaver
// service (Inhibit answers a cookie, UnInhibit with it lets the display sleep again). Calls are
// asynchronous; a release asked for while the inhibit is still on its way is sent once the
// cookie arrives. Without the service the display setting is left alone (logged once).
class ScreenSaverInhibitor : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kService = "org.freedesktop.ScreenSaver";
    static constexpr const char *kPath = "/org/freedesktop/ScreenSaver";

    explicit ScreenSaverInhibitor(
        QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);
    // Lets the display sleep again when it was kept awake.
    ~ScreenSaverInhibitor() override;

    void setKeepAwake(bool keepAwake);
    // What was asked for last.
    bool keepAwake() const { return m_wanted; }
    // The cookie of the inhibit in force, none while the display may sleep.
    std::optional<quint32> cookie() const { return m_cookie; }

    // The one the app's views use, while registered.
    static ScreenSaverInhibitor *&currentSlot();

Q_SIGNALS:
    // The inhibit took effect or was released.
    void stateChanged();

private:
    void inhibit();
    void release();

    QDBusConnection m_bus;
    bool m_wanted = false;
    bool m_pending = false; // an Inhibit call is on its way
    bool m_failedOnce = false;
    std::optional<quint32> m_cookie;
};
