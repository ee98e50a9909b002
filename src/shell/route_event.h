#pragma once

#include "shell/route_table.h"

#include <optional>

enum class RouteEventKind { didPush, didPop, didRemove, didReplace };

// A change of the shell's page stack, fired on the app's event bus. `route` is the pushed,
// popped or removed route, or the new route of a replacement; `previousRoute` the route below
// after a push, the route now on top after a pop, the route below a removed one, or the
// replaced route.
struct RouteEvent
{
    RouteEventKind kind = RouteEventKind::didPush;
    RouteSettings route;
    std::optional<RouteSettings> previousRoute;
    bool operator==(const RouteEvent &) const = default;
};
