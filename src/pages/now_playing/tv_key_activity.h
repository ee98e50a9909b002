#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// Tells a TV page of every key the app receives, wherever the focus is and before any item
// sees it (a dialog's keys too), while it is enabled. The key goes on unchanged.
class TvKeyActivity : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)

public:
    explicit TvKeyActivity(QObject *parent = nullptr);
    ~TvKeyActivity() override;

    bool enabled() const { return m_enabled; }
    void setEnabled(bool on);

Q_SIGNALS:
    void enabledChanged();
    // A key went down or came up (`pressed` tells which).
    void keyEvent(int key, bool pressed);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_enabled = false;
    QPointer<QObject> m_watched;
};
