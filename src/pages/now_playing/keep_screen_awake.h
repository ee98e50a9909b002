#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Keeps the display awake while `active` holds (a page in sight that is watched rather than
// worked), through the app's screen-saver inhibitor; lets it sleep again when `active` drops
// or the object goes.
class KeepScreenAwake : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)

public:
    explicit KeepScreenAwake(QObject *parent = nullptr);
    ~KeepScreenAwake() override;

    bool active() const { return m_active; }
    void setActive(bool on);

Q_SIGNALS:
    void activeChanged();

private:
    bool m_active = false;
};
