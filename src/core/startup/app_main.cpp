#include "core/startup/app_main.h"

#include "core/log/app_logger.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

namespace {

QString preferencesPath()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(dir);
    return QDir(dir).filePath(QStringLiteral("preferences.ini"));
}

QQmlApplicationEngine *g_engine = nullptr;

void runRootView()
{
    g_engine = new QQmlApplicationEngine; // lives for the whole process
    g_engine->load(QUrl(QStringLiteral("qrc:/Tonvale/shell/qml/Main.qml")));
    if (g_engine->rootObjects().isEmpty())
        logError(QStringLiteral("app"), QStringLiteral("root view failed to load"));
}

} // namespace

bool readDebugFlag(const QString &otherGroupText)
{
    if (otherGroupText.trimmed().isEmpty())
        return false;
    const QJsonDocument doc = QJsonDocument::fromJson(otherGroupText.toUtf8());
    if (!doc.isObject())
        return false;
    const QJsonValue value = doc.object().value(QStringLiteral("debugMode"));
    return value.isBool() && value.toBool();
}

void appMain()
{
    // The preferences store, then the "other" group read directly for the debug flag.
    const QString path = preferencesPath();
    bool debugMode = false;
    {
        QSettings preferences(path, QSettings::IniFormat);
        debugMode = readDebugFlag(preferences.value(QStringLiteral("other")).toString());
    }
    if (QFile::exists(path))
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    appLogger().init(debugMode, QStringLiteral("tn_caches"));
    installUncaughtErrorHook();

    logDebug(QStringLiteral("app"), QStringLiteral("初始化应用中..."));

    runRootView();
}
