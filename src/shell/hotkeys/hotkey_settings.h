#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class HotkeyBloc;
class QJSEngine;
class QQmlEngine;

// What the shortcuts page reads and switches: the system hotkeys that are on, as action names,
// and their key texts on this desktop.
class HotkeySettings : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QStringList systemActions READ systemActions NOTIFY systemActionsChanged)

public:
    explicit HotkeySettings(QObject *parent); // no default: QML must take the app's instance
    ~HotkeySettings() override;
    static HotkeySettings *create(QQmlEngine *engine, QJSEngine *);
    static HotkeySettings *&currentSlot();

    void setBloc(HotkeyBloc *bloc);
    QStringList systemActions() const;
    // Switching on adds the action, switching off removes it (saved at once).
    Q_INVOKABLE void setSystemHotkey(const QString &action, bool on);
    // "Ctrl Alt Space" ... for an action with a system hotkey, else "".
    Q_INVOKABLE QString systemKeyText(const QString &action) const;
    // Tells the state machine a text field has the focus (keys then do not act).
    Q_INVOKABLE void setTextFieldFocused(bool focused);

Q_SIGNALS:
    void systemActionsChanged();

private:
    QPointer<HotkeyBloc> m_bloc;
    QMetaObject::Connection m_listening;
};
