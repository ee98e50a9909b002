#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

class Clock;
class QQmlEngine;
class QJSEngine;

// The app-wide TV-layout flag: set at start from the stored personalization setting (no device
// here is a TV), and switched at run time by a long press of the confirm key on the connect
// page. Routes read it when they build a page; the shell shows the TV main page while it is on.
class TvMode : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)

public:
    // No default constructor: QML would make an instance of its own instead of the app's.
    explicit TvMode(QObject *parent);

    bool active() const { return m_active; }
    void setActive(bool on);
    // The flag of the registered instance; false without one.
    static bool isActive();

    // The long press of the confirm key (Enter, Return, Select) that switches the layout.
    // A key-down of the confirm key records the moment unless one is recorded already.
    Q_INVOKABLE void confirmKeyDown();
    // A key-up of an arrow key or the confirm key: true when the confirm key was held for more
    // than a second, and the layout switched (stored); false when the page should say how.
    Q_INVOKABLE bool confirmKeyUp(bool confirmKey);
    // A key-up of any other key forgets the moment.
    Q_INVOKABLE void otherKeyUp() { m_pressedAtMs.reset(); }
    // Stores the other layout and turns it on.
    Q_INVOKABLE void switchLayout();

    void setClock(const Clock *clock);

    static TvMode *create(QQmlEngine *engine, QJSEngine *);
    static TvMode *&currentSlot();

Q_SIGNALS:
    void activeChanged();

private:
    const Clock *m_clock;
    bool m_active = false;
    std::optional<qint64> m_pressedAtMs;
};
