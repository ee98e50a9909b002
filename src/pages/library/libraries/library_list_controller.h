#pragma once

#include "core/event_bus/app_event_bus.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class MusicServerSettings;

// The configured servers (libraries) in stored order, the one in use marked; follows every
// save of the server settings.
class LibraryListController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)

public:
    // Without `settings`, the app's server settings.
    explicit LibraryListController(QObject *parent = nullptr);
    LibraryListController(MusicServerSettings *settings, QObject *parent = nullptr);

    // id, title (alias, else the kind's name), logo, using.
    QVariantList rows() const;

    // The display name of a server kind.
    static QString kindName(int serverType);
    static QString logoOf(int serverType);

Q_SIGNALS:
    void changed();

private:
    MusicServerSettings *settings() const;

    MusicServerSettings *m_settings = nullptr;
    EventSubscription m_saved;
};
