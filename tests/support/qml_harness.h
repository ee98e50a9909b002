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

// A QML engine whose every warning is kept (a test fails on any), and a 1000 × 600 window to show
// items in. The programs that include it link Qt Quick.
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
    // The same, the item filling the window.
    QQuickItem *showFilling(const QString &url, const QVariantMap &properties = {})
    {
        QQuickItem *item = show(url, properties);
        if (item)
            item->setSize(window.size());
        return item;
    }
    QImage grab()
    {
        window.show();
        window.requestUpdate();
        // Only for the picture a person looks at (no check reads it): the running transitions
        // end before the grab.
        QTest::qWait(150);
        return window.grabWindow();
    }
    // Saves the window under the program's "screenshots" folder.
    void screenshot(const QString &name);
    QString warningText() const { return warnings.join(QLatin1Char('\n')); }

    QQmlEngine engine;
    QQuickWindow window;
    QStringList warnings;
};

// The texts under `item` (itself included) shown as rich text: with markup and a text format
// other than plain. Text from a server or a file must never be among them.
inline QStringList richTextsUnder(QQuickItem *item)
{
    QStringList found;
    const QVariant format = item->property("textFormat");
    const QString text = item->property("text").toString();
    if (format.isValid() && text.contains(u'<') && format.toInt() != 0 /* PlainText */)
        found << text;
    for (QQuickItem *child : item->childItems())
        found << richTextsUnder(child);
    return found;
}

// Where a test's screenshot goes: "screenshots" beside the test program.
inline QString screenshotPath(const QString &name)
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name + QStringLiteral(".png");
}

inline void QmlHarness::screenshot(const QString &name)
{
    grab().save(screenshotPath(name));
}

// The URL of a QML file under tests/.
inline QString testQmlUrl(const QString &relativePath)
{
    return QUrl::fromLocalFile(QStringLiteral(TONVALE_TEST_SOURCE_DIR "/") + relativePath)
        .toString();
}

// The item below `root` with that object name, or null; the visual tree is searched too, so
// the items that repeaters and views make are found.
inline QQuickItem *findItem(QObject *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (auto *found = root->findChild<QQuickItem *>(name))
        return found;
    if (auto *item = qobject_cast<QQuickItem *>(root)) {
        for (QQuickItem *child : item->childItems()) {
            if (child->objectName() == name)
                return child;
            if (QQuickItem *found = findItem(child, name))
                return found;
        }
    }
    return nullptr;
}

// Every item of the visual tree below `root` with that object name.
inline QList<QQuickItem *> findItems(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> found;
    if (!root)
        return found;
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == name)
            found << child;
        found << findItems(child, name);
    }
    return found;
}
