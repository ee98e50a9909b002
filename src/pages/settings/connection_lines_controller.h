#pragma once

#include "core/event_bus/app_event_bus.h"
#include "service/config/server_config.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

class MusicServerSettings;
class MusicService;

// One server's lines (its addresses): the first is the main line, the others are backups.
// Lines are added, edited, deleted, reordered and switched to here; every change is saved in
// the server settings at once. The list keeps its own order while a drag runs and hands it
// to the configuration when the drag ends.
class ConnectionLinesController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString serverId READ serverId WRITE setServerId NOTIFY changed)
    Q_PROPERTY(QVariantList lines READ lineRows NOTIFY changed)
    Q_PROPERTY(bool hasServer READ hasServer NOTIFY changed)

public:
    struct Line
    {
        QString key; // made from the line's url when the list was made; stays on edits
        QString url;
        bool operator==(const Line &) const = default;
    };

    // Without `settings`, the app's server settings.
    explicit ConnectionLinesController(QObject *parent = nullptr);
    ConnectionLinesController(
        const QString &serverId, MusicServerSettings *settings, QObject *parent = nullptr);
    ~ConnectionLinesController() override;

    QString serverId() const { return m_serverId; }
    void setServerId(const QString &id);
    bool hasServer() const { return config() != nullptr; }
    const QList<Line> &lines() const { return m_lines; }
    // For the page: key, url, position text parts, in use, cellular preferred, modifiable.
    QVariantList lineRows() const;
    ServerConfig *config() const;
    std::shared_ptr<MusicService> service() const;
    // The address the server's service works with ("" without one).
    QString urlInUse() const;

    // The stored form of a typed address ("http://" in front, "/" at the end).
    Q_INVOKABLE QString normalizedUrl(const QString &text) const;
    Q_INVOKABLE bool addLine(const QString &url);
    Q_INVOKABLE bool editLine(const QString &oldUrl, const QString &newUrl);
    Q_INVOKABLE bool deleteLine(const QString &url);
    Q_INVOKABLE bool moveLine(const QString &draggedKey, const QString &targetKey);
    Q_INVOKABLE void applyOrder(const QString &draggedKey);
    // Tests the line when it is not the one in use, then makes it the one in use.
    QCoro::Task<bool> switchTo(
        std::shared_ptr<MusicService> service, QString lineKey, QList<Line> lines);
    // The page's tap on a row: "Connecting..." while the test runs, "Connect Failed" after a
    // failed one; nothing for the line in use.
    Q_INVOKABLE void switchToLine(const QString &key);

Q_SIGNALS:
    void changed();

private:
    HostInfo *hostOf(const QString &url) const;
    void reload();
    void saved();
    QCoro::Task<void> runSwitch(QString key);

    QString m_serverId;
    MusicServerSettings *m_settings = nullptr;
    QList<Line> m_lines;
    EventSubscription m_hostChanged;
};
