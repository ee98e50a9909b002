/*
 * Runs the start-up in dependent steps: open the preferences, read the debug flag, start logging,
 * load all settings, then show the QML root view. The last step waits for the asynchronous load,
 * so appMain can return before the view exists.
 */
#include "core/startup/app_main.h"

#include "core/i18n/app_locale.h"
#include "core/log/app_logger.h"
#include "core/net/network_type.h"
#include "core/settings/preferences_store.h"
#include "service/settings/app_settings.h"

#include <QCoreApplication>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

namespace {

QQmlApplicationEngine *g_engine = nullptr;

void runRootView()
{
    g_engine = new QQmlApplicationEngine; // lives for the whole process
    g_engine->load(QUrl(QStringLiteral("qrc:/Tonvale/shell/qml/Main.qml")));
    // load() returns nothing, so an empty root list is the sign of failure; it is logged and the
    // process goes on.
    if (g_engine->rootObjects().isEmpty())
        logError(QStringLiteral("app"), QStringLiteral("root view failed to load"));
}

} // namespace

bool readDebugFlag(const QString &otherGroupText)
{
    try {
        if (otherGroupText.trimmed().isEmpty())
            return false;
        const Json decoded = parseJsonText(otherGroupText);
        if (!decoded.is_object())
            return false;
        // The whole group is mapped, so an error in another member also ends as false.
        return OtherSettings::fromJson(decoded).debugMode.value_or(false);
    } catch (const std::exception &) {
        return false; // the logger is not there yet; the settings load logs the group later
    }
}

void appMain()
{
    // The preferences store, then the "other" group read directly for the debug flag.
    PreferencesStore::instance().openDefault();
    // The logger needs this flag at init, so the group is read ahead of the full load.
    bool debugMode = false;
    try {
        const auto other = AppSettings::read<OtherSettings>(QString::fromLatin1(OtherSettings::key),
            [](const Json &json) { return OtherSettings::fromJson(json); });
        debugMode = other && other->debugMode.value_or(false);
    } catch (const std::exception &) {
        debugMode = false;
    }

    appLogger().init(debugMode, QStringLiteral("tn_caches"));
    installUncaughtErrorHook();

    logDebug(QStringLiteral("app"), QStringLiteral("初始化应用中..."));

    QCoro::connect(AppSettings::instance().loadAll(), qApp, [] {
        AppSettings &settings = AppSettings::instance();
        // Set only after loading, so changes made during the load do not trigger this save.
        settings.musicServer.onChanged = [] { AppSettings::instance().saveMusicServerSettings(); };
        // Comes before the QML is loaded, so its texts are translated from their first evaluation.
        installAppTranslation(settings.other.language);
        startConnectivityListener(qApp);
        runRootView();
    });
}
