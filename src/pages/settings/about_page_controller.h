#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class AppSettings;

// The about page: the app's version, whether a newer build is known, the official website and
// the hidden way into developer mode (seven taps on the version row).
class AboutPageController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString version READ version CONSTANT)
    // Developer mode was entered once (the "other" group holds `debugMode`).
    Q_PROPERTY(bool developerMode READ developerMode NOTIFY changed)
    Q_PROPERTY(bool hasWebsite READ hasWebsite CONSTANT)

public:
    explicit AboutPageController(QObject *parent = nullptr);

    static QString version();
    bool developerMode() const;
    static bool hasWebsite();
    int taps() const { return m_taps; }

    // One tap on the version row: taps 4 to 6 count down, the seventh enters developer mode
    // (stored at log level info, an existing level kept) and says so on every further tap.
    Q_INVOKABLE void onVersionTapped();
    Q_INVOKABLE void openWebsite() const;

Q_SIGNALS:
    void changed();

private:
    AppSettings &m_settings;
    int m_taps = 0;
};
