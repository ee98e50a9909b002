/*
 * Keeps the stack of open pages and changes it through push, replace, pop, go and resetHome. The
 * route table first turns a location into RouteSettings, so one that does not resolve leaves the
 * stack as it was. Each route event goes out after the stack step it reports; the signal for the
 * page view follows, and stackChanged comes last, so a listener that reads the router then finds
 * the finished stack.
 */
#include "shell/router.h"

#include "core/event_bus/app_event_bus.h"
#include "shell/music_bar/music_bar_model.h"
#include "shell/route_event.h"
#include "shell/tv_mode.h"

#include "shell/qml_singleton.h"

Router::Router(const RouteTable &table, QObject *parent)
    : QObject(parent)
    , m_table(table)
{
    // The initial location; it is there before any observer, so it fires nothing.
    if (std::optional<RouteSettings> home
        = m_table.resolve(QStringLiteral("/"), {}, TvMode::isActive()))
        m_stack << *home;
}

QString Router::location() const
{
    return m_stack.isEmpty() ? QString() : m_stack.constLast().location;
}

QVariantMap Router::currentMap() const
{
    return m_stack.isEmpty() ? QVariantMap() : m_stack.constLast().toMap();
}

// Without a bus the event is dropped and navigation carries on. A null previous leaves
// previousRoute unset; otherwise the route is copied into the event, so a pointer into m_stack has
// to hold only until then.
void Router::fire(int kind, const RouteSettings &route, const RouteSettings *previous)
{
    if (AppEventBus *bus = CurrentInstance<AppEventBus>::find()) {
        RouteEvent event{RouteEventKind(kind), route, std::nullopt};
        if (previous)
            event.previousRoute = *previous;
        bus->fire(event);
    }
}

bool Router::push(const QString &location, const QVariant &extra)
{
    std::optional<RouteSettings> route = m_table.resolve(location, extra, TvMode::isActive());
    if (!route)
        return false;
    // A page opened while the now-playing layer is up would open under it: the layer makes way,
    // for every page but its own route.
    if (route->pattern != QLatin1String("/now_playing"))
        if (MusicBarModel *bar = MusicBarModel::currentSlot())
            bar->setNowPlayingPanelShown(false);
    // One page per key: asking again for the page on top keeps that page.
    if (!m_stack.isEmpty() && m_stack.constLast().pageKey == route->pageKey)
        return true;
    // Reached only with a new key: a repeat of the top page has by now hidden the now-playing
    // panel and answered true, with no event or signal.
    m_stack << *route;
    const RouteSettings *below = m_stack.size() > 1 ? &m_stack[m_stack.size() - 2] : nullptr;
    fire(int(RouteEventKind::didPush), *route, below);
    Q_EMIT pagePushed(route->toMap());
    Q_EMIT stackChanged();
    return true;
}

bool Router::pushNamed(const QString &name, const QVariantMap &pathParameters,
    const QVariantMap &query, const QVariant &extra)
{
    const std::optional<QString> location = m_table.locationOf(name, pathParameters, query);
    return location && push(*location, extra);
}

bool Router::pop()
{
    if (!canPop())
        return false;
    // canPop() guarantees two pages or more, so constLast() below still has a route to report as
    // the one uncovered.
    const RouteSettings popped = m_stack.takeLast();
    fire(int(RouteEventKind::didPop), popped, &m_stack.constLast());
    Q_EMIT pagePopped();
    Q_EMIT stackChanged();
    return true;
}

bool Router::replace(const QString &location, const QVariant &extra)
{
    std::optional<RouteSettings> route = m_table.resolve(location, extra, TvMode::isActive());
    if (!route || m_stack.isEmpty())
        return false;
    const RouteSettings old = m_stack.takeLast();
    m_stack << *route;
    fire(int(RouteEventKind::didReplace), *route, &old);
    Q_EMIT pageReplaced(route->toMap());
    Q_EMIT stackChanged();
    return true;
}

bool Router::go(const QString &location, const QVariant &extra)
{
    std::optional<RouteSettings> route = m_table.resolve(location, extra, TvMode::isActive());
    if (!route)
        return false;
    // The pages above "/" are removed top first, each with its own notice, then the new
    // location is pushed (unless it is "/" itself).
    while (m_stack.size() > 1) {
        // With "/", A and B stacked, going to C fires didRemove for B (previous A), didRemove for
        // A (previous "/"), then didPush for C (previous "/").
        const RouteSettings removed = m_stack.takeLast();
        fire(int(RouteEventKind::didRemove), removed, &m_stack.constLast());
    }
    if (route->pageKey != m_stack.constFirst().pageKey) {
        m_stack << *route;
        fire(int(RouteEventKind::didPush), *route, &m_stack.constFirst());
    }
    // The view gets the final list in one signal, not one signal per page removed above.
    QVariantList pages;
    for (const RouteSettings &page : m_stack)
        pages << page.toMap();
    Q_EMIT pagesReset(pages);
    Q_EMIT stackChanged();
    return true;
}

void Router::resetHome()
{
    std::optional<RouteSettings> home
        = m_table.resolve(QStringLiteral("/"), {}, TvMode::isActive());
    if (!home || m_stack.isEmpty())
        return;
    while (m_stack.size() > 1) {
        const RouteSettings removed = m_stack.takeLast();
        fire(int(RouteEventKind::didRemove), removed, &m_stack.constLast());
    }
    // Overwritten in place, so the stack is not empty in between; observers get no route event for
    // this swap.
    m_stack[0] = *home;
    Q_EMIT pagesReset({home->toMap()});
    Q_EMIT stackChanged();
}

Router *&Router::currentSlot()
{
    static Router *current = nullptr;
    return current;
}

Router *Router::create(QQmlEngine *engine, QJSEngine *)
{
    return appOwnedSingleton<Router>(engine);
}
