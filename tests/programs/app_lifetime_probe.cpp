// Runs the app's start-up under a real QApplication, tears the app down as the program does,
// and then lists every QObject still alive after the application object is gone (with its
// class, name and whether it is a timer or a network manager). Exits 0 when none of them is
// the app's: Qt keeps a few objects of its own for the whole process (plugin loaders and the
// plugins they loaded, the D-Bus connection thread, the pixmap store), which are listed but
// not counted. Qt's object hooks see every QObject of every thread from construction to
// destruction.
#include "app/application.h"
#include "core/async/detached.h"
#include "support/test_env.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QTimer>

#include <clocale>
#include <cstdio>
#include <set>

extern Q_CORE_EXPORT quintptr qtHookData[];

namespace {

// Positions in Qt's hook table (stable since Qt 5.4).
constexpr int addObjectHook = 3;
constexpr int removeObjectHook = 4;

QMutex g_mutex;
std::set<QObject *> *g_live = nullptr;

void objectAdded(QObject *object)
{
    QMutexLocker lock(&g_mutex);
    g_live->insert(object);
}

void objectRemoved(QObject *object)
{
    QMutexLocker lock(&g_mutex);
    g_live->erase(object);
}

// Objects that Qt itself keeps until the process ends, whoever made it load them.
bool isQtsOwn(const QObject *object)
{
    if (qobject_cast<const QTimer *>(object) || qobject_cast<const QNetworkAccessManager *>(object))
        return false;
    const QString name = QString::fromLatin1(object->metaObject()->className());
    return name.startsWith(QLatin1String("QDBus")) || name.endsWith(QLatin1String("Plugin"))
        || name == QLatin1String("QPluginLoader") || name == QLatin1String("QFactoryLoader")
        || name.endsWith(QLatin1String("NetworkInformationBackendFactory"))
        || name == QLatin1String("QQuickPixmapStore")
        // the pictures the pixmap store and the software renderer keep for the process, and the
        // animation timer of the GUI thread (made by the first animation that runs)
        || name == QLatin1String("QQuickDefaultTextureFactory")
        || name == QLatin1String("QSGSoftwarePixmapTexture")
        || name == QLatin1String("QUnifiedTimer") || name == QLatin1String("QDefaultAnimationDriver")
        // the event loop and dispatcher of Qt's D-Bus thread
        || name == QLatin1String("QEventLoop")
        || name.startsWith(QLatin1String("QEventDispatcher"));
}

} // namespace

int main(int argc, char *argv[])
{
    TestEnvironment::isolate();
    static std::set<QObject *> live; // never destroyed before the count below
    g_live = &live;
    {
        QApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Tonvale"));
        std::setlocale(LC_NUMERIC, "C");
        // Counted from here: objects that Qt made before the application object are its own.
        {
            QMutexLocker lock(&g_mutex);
            qtHookData[addObjectHook] = reinterpret_cast<quintptr>(&objectAdded);
            qtHookData[removeObjectHook] = reinterpret_cast<quintptr>(&objectRemoved);
        }
        {
            Application application;
            runDetached(nullptr, application.start());
            QElapsedTimer clock;
            clock.start();
            while (!application.isStarted() && clock.elapsed() < 60000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            if (!application.isStarted()) {
                std::fprintf(stderr, "start-up did not finish\n");
                return 2;
            }
            // Let the first timers and requests of the running app get under way.
            QTimer::singleShot(1500, &app, &QCoreApplication::quit);
            app.exec();
        }
    }
    qtHookData[addObjectHook] = 0;
    qtHookData[removeObjectHook] = 0;

    QMutexLocker lock(&g_mutex);
    std::size_t counted = 0;
    for (QObject *object : live) {
        const bool qts = isQtsOwn(object);
        counted += qts ? 0 : 1;
        const char *kind = qobject_cast<QTimer *>(object)   ? " (timer)"
            : qobject_cast<QNetworkAccessManager *>(object) ? " (network manager)"
            : qts                                           ? " (Qt's own)"
                                                            : "";
        std::printf("survivor: %s \"%s\"%s\n", object->metaObject()->className(),
            qPrintable(object->objectName()), kind);
    }
    std::printf("survivors: %zu\n", counted);
    return counted == 0 ? 0 : 1;
}
