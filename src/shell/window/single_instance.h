#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One running app per user: the first launch listens on a local socket, a later launch finds it,
// asks it to show its window and ends. The socket is open to the same user only.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // The socket name of this user's app (after the application's name is set).
    static QString defaultName();

    explicit SingleInstance(QString name, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the one instance (it listens from now on); false when another
    // instance runs and was asked to raise its window (this process should end).
    bool claim();
    bool isPrimary() const { return m_server != nullptr; }

Q_SIGNALS:
    // A later launch asked for the window.
    void raiseRequested();

private:
    bool askRunningInstance();
    void onConnection();

    QString m_name;
    QLocalServer *m_server = nullptr;
};
