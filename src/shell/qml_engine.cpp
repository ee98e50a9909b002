/*
 * Makes the QML engine search the app's resources and names the root document.
 */
#include "shell/qml_engine.h"

#include <QQmlEngine>

void setUpQmlEngine(QQmlEngine &engine)
{
    engine.addImportPath(QStringLiteral("qrc:/"));
}

QUrl rootViewUrl()
{
    return QUrl(QStringLiteral("qrc:/Tonvale/Shell/qml/Main.qml"));
}
