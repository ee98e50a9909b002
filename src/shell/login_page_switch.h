#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// Whether the shell shows the login page above everything else, and whether it was opened to
// add a further server (then it offers Cancel and playback goes on).
class LoginPageSwitch : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool showLogin READ showLogin WRITE setShowLogin NOTIFY changed)
    Q_PROPERTY(bool addingServer READ addingServer WRITE setAddingServer NOTIFY changed)
    // The login was hidden for the receiver page with no server configured: it comes back
    // when that page closes without one.
    Q_PROPERTY(bool returnsAfterReceiver READ returnsAfterReceiver NOTIFY changed)

public:
    // No default constructor: QML would make an instance of its own instead of the app's.
    explicit LoginPageSwitch(QObject *parent)
        : QObject(parent)
    {
    }

    bool showLogin() const { return m_showLogin; }
    bool addingServer() const { return m_addingServer; }
    bool returnsAfterReceiver() const { return m_returnsAfterReceiver; }
    void setShowLogin(bool show);
    void setAddingServer(bool adding);

    // Shows the page to add a further server (the library list's Add action).
    Q_INVOKABLE void showForAdding();
    // Hides the page (Cancel, the QR-code entry, a finished login).
    Q_INVOKABLE void hide();
    // Hides the page for the receiver page ("Add by QR Code"); without a configured server
    // the login comes back once the receiver page closes (`receiverClosed`).
    Q_INVOKABLE void hideForReceiver();
    Q_INVOKABLE void receiverClosed();

    static LoginPageSwitch *create(QQmlEngine *engine, QJSEngine *);
    static LoginPageSwitch *&currentSlot();

Q_SIGNALS:
    void changed();

private:
    bool m_showLogin = false;
    bool m_addingServer = false;
    bool m_returnsAfterReceiver = false;
};
