#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The clipboard and the browser, as every page reaches them.
class SharedActions : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Puts the text on the clipboard, then shows the success toast "Copy Success".
    Q_INVOKABLE static void copyToClipboard(const QString &text);
    // Opens a web or mail address in the external application; false when it cannot be
    // opened. Other schemes (files, custom handlers) are refused: the addresses come from
    // servers and song data.
    Q_INVOKABLE static bool openExternalUrl(const QString &url);
    static bool isExternalUrl(const QUrl &url);

    static SharedActions *create(QQmlEngine *engine, QJSEngine *);
};
