#pragma once

#include "shell/qml_engine.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

// A QML engine whose every warning is kept (tests fail on any), and a 1000 × 600 window to show
// items in.
class QmlHarness
{
public:
    QmlHarness()
    {
        setUpQmlEngine(engine);
        engine.setOutputWarningsToStandardError(false);
        QObject::connect(&engine, &QQmlEngine::warnings, [this](const QList<QQmlError> &list) {
            for (const QQmlError &w : list)
                warnings << w.toString();
        });
        window.resize(1000, 600);
        window.setColor(Qt::black);
    }
    // Creates the file's root item inside the window.
    QQuickItem *show(const QString &url, const QVariantMap &properties = {})
    {
        QQmlComponent component(&engine, QUrl(url));
        if (component.isError()) {
            for (const QQmlError &e : component.errors())
                warnings << e.toString();
            return nullptr;
        }
        QObject *made = component.createWithInitialProperties(properties);
        auto *item = qobject_cast<QQuickItem *>(made);
        if (!item) {
            delete made;
            return nullptr;
        }
        item->setParentItem(window.contentItem());
        return item;
    }
    QImage grab()
    {
        window.show();
        window.requestUpdate();
        QTest::qWait(150);
        return window.grabWindow();
    }

    QQmlEngine engine;
    QQuickWindow window;
    QStringList warnings;
};

// Where a test's screenshot goes: "screenshots" beside the test program.
inline QString screenshotPath(const QString &name)
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name + QStringLiteral(".png");
}

// The URL of a QML file under tests/.
inline QString testQmlUrl(const QString &relativePath)
{
    return QUrl::fromLocalFile(QStringLiteral(TONVALE_TEST_SOURCE_DIR "/") + relativePath)
        .toString();
}
