#pragma once

#include "core/bloc/bloc.h"

#include <optional>

// Asks the app to start its data side again for a server (after a login, a change of the
// library, an imported device transfer).
struct RestartAppEvent
{
    bool autoGoHome = true;
    bool showToast = true;
    std::optional<QString> oldServerId;
    QString toString() const;
    // An absent id compares as an empty text.
    bool operator==(const RestartAppEvent &other) const;
};

struct AppInitial
{
    QString toString() const { return QStringLiteral("AppInitial"); }
    bool operator==(const AppInitial &) const = default;
};

struct AppRestarted
{
    bool autoGoHome = true;
    bool showToast = true;
    std::optional<QString> oldServerId;
    QString toString() const;
    bool operator==(const AppRestarted &other) const;
};

using AppEvent = std::variant<RestartAppEvent>;
using AppState = std::variant<AppInitial, AppRestarted>;

class AppBloc : public Bloc<AppEvent, AppState>
{
public:
    explicit AppBloc(QObject *parent = nullptr);

protected:
    void onEvent(const AppEvent &event) override;
};
