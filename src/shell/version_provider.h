#pragma once

#include "core/event_bus/app_event_bus.h"
#include "service/custom/version_info.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQmlEngine;
class QJSEngine;

// The newest release as the version check of this run found it. The check runs once per run
// (after the window's first frame); the toolbar's Update button and the about page follow it.
class VersionProvider : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool hasUpdate READ hasUpdate NOTIFY changed)
    // "" until a check found a release.
    Q_PROPERTY(QString latestVersion READ latestVersion NOTIFY changed)
    Q_PROPERTY(int latestBuild READ latestBuild NOTIFY changed)
    // The release notes in the app's language: the Chinese ones for both Chinese scripts.
    Q_PROPERTY(QStringList releaseNotes READ releaseNotes NOTIFY changed)

public:
    // The version file of the build's product links; empty without a file host (then nothing
    // is checked).
    static QString buildVersionFileAddress();
    // The app's own build number (TONVALE_BUILD_NUMBER).
    static QString buildNumber();

    explicit VersionProvider(QObject *parent); // no default constructor: see Theme
    VersionProvider(QString versionFileAddress, QString ownBuild, QObject *parent = nullptr);

    // Asks the version file once and keeps what it says (none when the check failed).
    QCoro::Task<void> fetchLatest();

    const std::optional<VersionInfo> &latest() const { return m_latest; }
    void setLatest(std::optional<VersionInfo> latest);
    void setVersionFileAddress(const QString &address) { m_address = address; }
    bool hasUpdate() const { return updateAvailable(m_latest, m_ownBuild); }
    QString latestVersion() const { return m_latest ? m_latest->version : QString(); }
    int latestBuild() const { return m_latest ? m_latest->build : 0; }
    QStringList releaseNotes() const;
    // Opens the website's version notes in the system browser.
    Q_INVOKABLE void openVersionNotes() const;

    // A newer build is known: the own build number is a whole number of at least 1 and below
    // the latest one. Version names are never compared.
    static bool updateAvailable(const std::optional<VersionInfo> &latest, const QString &ownBuild);

    static VersionProvider *create(QQmlEngine *engine, QJSEngine *);
    static VersionProvider *&currentSlot();

Q_SIGNALS:
    void changed();

private:
    QString m_address;
    QString m_ownBuild;
    std::optional<VersionInfo> m_latest;
    EventSubscription m_languageChanged;
};
