#pragma once

#include "core/channel/method_channel.h"
#include "core/event_bus/app_event_bus.h"
#include "core/http/http_client_holder.h"
#include "core/log/app_logger.h"
#include "core/secrets/secret_store.h"
#include "core/settings/preferences_store.h"
#include "core/util/registered.h"
#include "service/settings/app_settings.h"
#include "store/library_database.h"

#include <optional>

// Parts of the app's owner that tests build for themselves; each is registered while it lives,
// as the application registers its own, so the code under test finds it.

// The parts every test program has for its whole run: the event bus, the logger and the
// channels (the shared test main makes them after the application object).
struct ProcessParts
{
    Registered<AppEventBus> eventBus;
    Registered<AppLogger> logger;
    Registered<MethodChannelRegistry> channels;
};

// The preferences store (open at `preferencesPath` when one is given), the secret store on its
// fallback file `secretsPath` (when given) and unloaded settings.
class SettingsParts
{
public:
    explicit SettingsParts(const QString &preferencesPath = {}, const QString &secretsPath = {})
    {
        if (!preferencesPath.isEmpty())
            preferences->open(preferencesPath);
        if (!secretsPath.isEmpty())
            secrets->useFallbackOnly(secretsPath);
        renewSettings();
    }
    // Unloaded settings again, on the same stores.
    AppSettings &renewSettings()
    {
        m_settings.reset();
        m_settings.emplace();
        return m_settings->get();
    }
    AppSettings &settings() { return m_settings->get(); }

    Registered<PreferencesStore> preferences;
    Registered<SecretStore> secrets;

private:
    std::optional<Registered<AppSettings>> m_settings;
};

// An HTTP client holder, not yet initialised.
using HttpParts = Registered<HttpClientHolder>;

// An open library database registered as the app's.
using LibraryParts = Registered<LibraryDatabaseHandle>;
