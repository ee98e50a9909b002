#pragma once

#include "core/event_bus/app_event_bus.h"

#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class MusicServerSettings;
struct ServerConfig;

// One configured server (a library): its kind, version and totals, its user, and its
// management: sync, direct mode, section, alias, password, using it and deleting it.
class LibraryInfoController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString serverId READ serverId WRITE setServerId NOTIFY changed)
    Q_PROPERTY(bool hasServer READ hasServer NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString header READ header NOTIFY changed)
    Q_PROPERTY(QString songCount READ songCount NOTIFY changed)
    Q_PROPERTY(QString albumCount READ albumCount NOTIFY changed)
    Q_PROPERTY(QString artistCount READ artistCount NOTIFY changed)
    Q_PROPERTY(QString playlistCount READ playlistCount NOTIFY changed)
    Q_PROPERTY(QString username READ username NOTIFY changed)
    Q_PROPERTY(QString nickname READ nickname NOTIFY changed)
    Q_PROPERTY(QString alias READ alias NOTIFY changed)
    Q_PROPERTY(QString baseUrl READ baseUrl NOTIFY changed)
    Q_PROPERTY(bool isCurrent READ isCurrent NOTIFY changed)
    Q_PROPERTY(bool directMode READ directMode NOTIFY changed)
    Q_PROPERTY(bool syncRowShown READ syncRowShown NOTIFY changed)
    Q_PROPERTY(bool syncing READ syncing NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QVariantList sections READ sections NOTIFY changed)
    Q_PROPERTY(int sectionIndex READ sectionIndex NOTIFY changed)

public:
    // Without `settings`, the app's server settings.
    explicit LibraryInfoController(QObject *parent = nullptr);
    LibraryInfoController(
        const QString &serverId, MusicServerSettings *settings, QObject *parent = nullptr);
    ~LibraryInfoController() override;

    QString serverId() const { return m_serverId; }
    void setServerId(const QString &id);
    bool hasServer() const { return config() != nullptr; }
    ServerConfig *config() const;

    QString title() const;
    // The kind's name and the server version, "Unknown" for a missing part.
    QString header() const;
    QString songCount() const;
    // Totals that only servers other than Subsonic report here; "Unknown" until then.
    QString albumCount() const { return countText(m_albums); }
    QString artistCount() const { return countText(m_artists); }
    QString playlistCount() const { return countText(m_playlists); }
    QString username() const;
    // The alias, "Not Set" without one.
    QString nickname() const;
    // The alias as stored, "" without one.
    QString alias() const;
    QString baseUrl() const;
    bool isCurrent() const;
    bool directMode() const;
    bool syncRowShown() const;
    bool syncing() const;
    // While any load runs (a refresh and a section change can overlap).
    bool loading() const { return m_loads > 0; }
    // key, title; the no-section choice first except on Plex.
    QVariantList sections() const;
    int sectionIndex() const;

    // Asks the server for its information again (logging in first when needed).
    QCoro::Task<void> load();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void toggleSync();
    Q_INVOKABLE void setDirectMode(bool on);
    // The choice at `index` of `sections`.
    QCoro::Task<void> changeSection(int index);
    Q_INVOKABLE void chooseSection(int index);
    // Makes this server the current one and restarts the connection.
    Q_INVOKABLE void useLibrary();
    // Stops this server's background work, waits for it, then deletes its rows in one go and
    // its configuration; true when it was deleted.
    QCoro::Task<bool> deleteLibrary();
    Q_INVOKABLE void confirmDelete();
    // A blank alias removes it.
    Q_INVOKABLE void saveAlias(const QString &text);
    // Stores `password` only when a trial login with it succeeds; the live service is left
    // alone.
    QCoro::Task<bool> changePassword(QString password);
    Q_INVOKABLE void savePassword(const QString &password);

Q_SIGNALS:
    void changed();
    // The page has done its work (saved, deleted): it closes.
    void closeRequested();
    // The user chose to go to the home page after a section change.
    void homeRequested();

private:
    static QString countText(const std::optional<qint64> &count);
    QCoro::Task<void> loadTotals(std::shared_ptr<class MusicService> service);
    MusicServerSettings *settings() const;
    void saveSettings();
    void watchTasks();
    QCoro::Task<void> confirmAndDelete();

    QString m_serverId;
    MusicServerSettings *m_settings = nullptr;
    int m_loads = 0;
    std::optional<qint64> m_songs;
    std::optional<qint64> m_albums;
    std::optional<qint64> m_artists;
    std::optional<qint64> m_playlists;
    QMetaObject::Connection m_tasks;
    // Another page (the alias or password page, the list) saved the servers.
    EventSubscription m_saved;
};
