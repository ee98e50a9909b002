#pragma once

#include "core/event_bus/app_event_bus.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AppSettings;

// The help page's language choice: the five values of the "other" group's `language`, the
// current one (a text that names none counts as the system language), and the change that is
// saved and applied to the whole window at once; and the maker's documentation.
class HelpPageController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // {value, label}
    Q_PROPERTY(QVariantList languages READ languages NOTIFY changed)
    Q_PROPERTY(QString language READ language NOTIFY changed)
    Q_PROPERTY(bool hasGuide READ hasGuide CONSTANT)
    Q_PROPERTY(bool hasFaq READ hasFaq CONSTANT)

public:
    explicit HelpPageController(QObject *parent = nullptr);

    static QVariantList languages();
    QString language() const;

    static bool hasGuide();
    static bool hasFaq();
    // The maker's usage guide and its frequently asked questions, in the system browser.
    Q_INVOKABLE void openGuide() const;
    Q_INVOKABLE void openFaq() const;

    // An empty or unknown choice changes nothing.
    Q_INVOKABLE void chooseLanguage(const QString &value);

Q_SIGNALS:
    void changed();

private:
    AppSettings &m_settings;
    EventSubscription m_languageChanged;
};
