#pragma once

#include "shell/route_table.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The app's one router over the shell's page stack. Navigation resolves a location through the
// route table; every change of the stack fires one RouteEvent on the event bus (the route
// observer) and tells the page view what to show. The bottom page is "/" and is never popped.
class Router : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool canPop READ canPop NOTIFY stackChanged)
    Q_PROPERTY(QString location READ location NOTIFY stackChanged)
    Q_PROPERTY(QVariantMap current READ currentMap NOTIFY stackChanged)
    Q_PROPERTY(int depth READ depth NOTIFY stackChanged)

public:
    explicit Router(QObject *parent)
        : Router(RouteTable::app(), parent)
    {
    }
    Router(const RouteTable &table, QObject *parent);

    const QList<RouteSettings> &stack() const { return m_stack; }
    bool canPop() const { return m_stack.size() > 1; }
    QString location() const;
    QVariantMap currentMap() const;
    int depth() const { return int(m_stack.size()); }

    // Each answers false when the location leads nowhere (nothing changes then).
    Q_INVOKABLE bool push(const QString &location, const QVariant &extra = {});
    Q_INVOKABLE bool pushNamed(const QString &name, const QVariantMap &pathParameters = {},
        const QVariantMap &query = {}, const QVariant &extra = {});
    // Replaces the whole stack: "/" stays at the bottom, the location goes above it.
    Q_INVOKABLE bool go(const QString &location, const QVariant &extra = {});
    // Replaces the top page.
    Q_INVOKABLE bool replace(const QString &location, const QVariant &extra = {});
    Q_INVOKABLE bool pop();
    // Only "/" again, built anew (the layout changed): the pages above it are removed.
    void resetHome();

    // QML's singleton: the instance the app registered, else one of the engine's own (tests).
    static Router *create(QQmlEngine *engine, QJSEngine *);
    static Router *&currentSlot();

Q_SIGNALS:
    void stackChanged();
    // For the page view: put this page on top, take the top page off, swap the top page,
    // or show exactly these pages.
    void pagePushed(const QVariantMap &route);
    void pagePopped();
    void pageReplaced(const QVariantMap &route);
    void pagesReset(const QVariantList &routes);

private:
    void firePush(const RouteSettings &route);
    void fire(int kind, const RouteSettings &route, const RouteSettings *previous);

    const RouteTable &m_table;
    QList<RouteSettings> m_stack;
};
