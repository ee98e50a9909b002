/*
 * Loads the settings groups into memory, writes them back, and moves secrets between them and the
 * keychain. loadAll runs first: it reads the groups, exchanges secrets with the SecretStore and
 * then upgrades an older store. Later code edits the in-memory groups and calls a save; the server
 * and custom API saves hand their secrets to the store and write a blanked record. The last play
 * queue has its own path, in which the debouncer and the window timer both lead to
 * saveLastPlaylist, and m_lastPlaylistSaveMs spaces the writes.
 */
#include "service/settings/app_settings.h"

#include "core/event_bus/app_event_bus.h"
#include "core/log/app_logger.h"
#include "core/secrets/secret_store.h"
#include "core/util/device_identity.h"
#include "core/util/utils.h"
#include "service/settings/app_settings_versions.h"

namespace {

const QString tag = QStringLiteral("AppSettings");
constexpr int lastPlaylistDebounceMs = 1000;
constexpr qint64 lastPlaylistWindowMs = 10000;

QString appVersion()
{
    return QStringLiteral(TONVALE_VERSION);
}

// Runs on every load, since it is evaluated as the fallback argument of readGroup, and draws a new
// random deviceId each time. Don't call it to learn the id in use; that one is in musicServer.
MusicServerSettings defaultMusicServerSettings()
{
    MusicServerSettings s;
    s.deviceId = randomString(24);
    s.clientName = QStringLiteral("Tonvale");
    s.clientVersion = appVersion();
    const DeviceIdentity identity = deviceIdentity();
    s.device = identity.device;
    s.osVersion = identity.osVersion;
    s.deviceName = identity.deviceName;
    return s;
}

template <typename T> FromJson<T> mapping()
{
    return [](const Json &json) { return T::fromJson(json); };
}

// A group's record type, also for the groups held in a value notifier.
template <typename H> struct GroupOf
{
    using type = H;
};
template <typename G> struct GroupOf<ValueNotifier<G>>
{
    using type = G;
};
// In loadAll's visitor, decltype(group) is a reference, which would match neither the notifier
// specialisation nor a plain record type. With the reference stripped,
// ValueNotifier<LibrarySettings> & gives LibrarySettings.
template <typename H> using groupType = typename GroupOf<std::remove_cvref_t<H>>::type;

template <typename T> T load()
{
    return AppSettings::readGroup<T>(QString::fromLatin1(T::key), mapping<T>(), T{});
}

// Starts a task that nobody awaits; the caller does not learn when it ends. The event bus serves
// as the context object of the empty continuation.
void discard(QCoro::Task<void> task)
{
    QCoro::connect(std::move(task), &appEventBus(), [] {});
}

// The sync at start and the save must both build their entry names here, or a stored secret would
// not be found again.
QString customApiKey(const char *field)
{
    return SecretStore::entryKey(
        QStringLiteral("custom_api"), QString(), QString::fromLatin1(field));
}

} // namespace

// Returns the pointer by reference, so a caller can set the current settings as well as read them.
// It is null until then.
AppSettings *&AppSettings::currentSlot()
{
    static AppSettings *current = nullptr;
    return current;
}

AppSettings::AppSettings()
    : m_clock(&Clock::system())
    , m_lastPlaylistDebouncer(
          std::make_unique<Debouncer>(lastPlaylistDebounceMs, [this] { saveLastPlaylist(); }))
    , m_windowTimer(std::make_unique<QtTimer>())
{
}

AppSettings::~AppSettings() = default;

// An exception while reading is logged and counts as no queue, so a damaged record costs the user
// the queue but does not stop loadAll.
std::optional<SavedPlayQueue> AppSettings::readLastPlaylist()
{
    const QString key = QStringLiteral("last_playlist");
    try {
        return read<SavedPlayQueue>(key, mapping<SavedPlayQueue>());
    } catch (const std::exception &e) {
        logSettingsReadFailure(key, QString::fromUtf8(e.what()));
    }
    return std::nullopt;
}

QCoro::Task<void> AppSettings::loadAll()
{
    musicServer = readGroup<MusicServerSettings>(QString::fromLatin1(MusicServerSettings::key),
        mapping<MusicServerSettings>(), defaultMusicServerSettings());
    // The stored client name and version are replaced, so that they follow the running build and
    // not the one that last saved.
    musicServer.clientName = QStringLiteral("Tonvale");
    musicServer.clientVersion = appVersion();
    forEachGroup([](auto &group) { group = load<groupType<decltype(group)>>(); });
    lastPlaylist = readLastPlaylist();

    // Both syncs come before the upgrade, because its 0→1 step can save the server record with
    // blanked secrets; clear ones have been handed to the keychain by then.
    const bool serversHadClearSecrets = co_await syncServerSecrets();
    const bool customApiHadClearSecrets = co_await syncCustomApiSecrets();

    version = configVersion();
    AppSettingsVersions::upgrade(*this);

    // Clear secrets of an older store: now in the keychain, blanked in the file.
    if (serversHadClearSecrets)
        saveMusicServerSettings();
    if (customApiHadClearSecrets)
        saveCustomApiSettings();
    // Has to follow the upgrade: upgrade0to1 still reads the password and login data from the
    // library group.
    if (blankLibrarySecrets())
        saveLibrarySettings();
}

namespace {

// One secret between the settings and the keychain: a clear value found in the settings moves
// to the keychain (true), else the keychain's value fills the slot.
QCoro::Task<bool> syncSecret(QString entry, ServerCredential::SecretSlot slot)
{
    SecretStore &secrets = SecretStore::instance();
    const std::optional<QString> stored = slot.get();
    // Empty text counts as missing. A blanked field is therefore filled from the keychain and
    // never overwrites the secret kept there.
    if (stored && !stored->isEmpty()) {
        co_await secrets.write(entry, *stored);
        co_return true;
    }
    const std::optional<QString> kept = co_await secrets.read(entry);
    if (kept)
        slot.set(*kept);
    co_return false;
}

} // namespace

QCoro::Task<bool> AppSettings::syncServerSecrets()
{
    bool hadClear = false;
    for (ServerConfig &config : musicServer.servers()) {
        for (ServerCredential &credential : config.credentials)
            for (ServerCredential::SecretSlot &slot : credential.secretSlots()) {
                const bool moved = co_await syncSecret(
                    SecretStore::entryKey(config.id, credential.username, slot.field), slot);
                // The await stands on its own line on purpose: as the right side of `hadClear ||`
                // it would be skipped after the first clear secret, leaving the remaining ones
                // unsynced.
                hadClear = hadClear || moved;
            }
        // These slots belong to the server itself and are filed under its own user name, not a
        // credential's.
        for (ServerCredential::SecretSlot &slot : config.secretSlots()) {
            const bool moved = co_await syncSecret(
                SecretStore::entryKey(config.id, config.username, slot.field), slot);
            hadClear = hadClear || moved;
        }
    }
    co_return hadClear;
}

QCoro::Task<bool> AppSettings::syncCustomApiSecrets()
{
    bool hadClear = false;
    SecretStore &secrets = SecretStore::instance();
    for (auto [field, value] : {std::pair{"authentication", &customApi.authentication},
             std::pair{"translationAppKey", &customApi.translationAppKey}}) {
        // Three cases: text moves to the keychain, empty text (what saveCustomApiSettings leaves
        // in the file) is filled from it, and a field without a value is not looked up at all.
        if (value->has_value() && !(*value)->isEmpty()) {
            hadClear = true;
            co_await secrets.write(customApiKey(field), **value);
        } else if (value->has_value()) {
            if (const std::optional<QString> kept = co_await secrets.read(customApiKey(field)))
                *value = kept;
        }
    }
    co_return hadClear;
}

bool AppSettings::blankLibrarySecrets()
{
    // The old single-server record's password and login data were copied into the server
    // configuration by the 0→1 step; the file must not keep them in the clear.
    LibrarySettings old = library.value();
    bool changed = false;
    if (old.password && !old.password->isEmpty()) {
        old.password = QString();
        changed = true;
    }
    if (old.loginInfo.is_object()) {
        for (auto &[name, value] : old.loginInfo.items()) {
            (void)name;
            // Only non-empty text at the top level is blanked. Keys, numbers and nested values
            // stay, so {"Token": "x", "n": 3} becomes {"Token": "", "n": 3}.
            if (value.is_string() && !value.get<std::string>().empty()) {
                value = "";
                changed = true;
            }
        }
    }
    // The notifier is assigned only after a real change, and the result tells loadAll whether the
    // file needs rewriting.
    if (changed)
        library = old;
    return changed;
}

void AppSettings::addServer(MusicServerSettings &settings, ServerConfig config, bool select)
{
    config.setSettings(&settings);
    // Copied first, because the configuration is moved away on the next line.
    const QString id = config.id;
    settings.putServer(std::move(config));
    // The first server becomes the current one even when `select` is false. The listener below
    // runs last, so it sees both the new server and the final choice. Nothing is stored here; the
    // caller saves.
    if (select || !settings.currentServerId)
        settings.currentServerId = id;
    if (settings.onChanged)
        settings.onChanged();
}

void AppSettings::storeServerSecrets()
{
    for (ServerConfig &config : musicServer.servers()) {
        for (ServerCredential &credential : config.credentials) {
            for (ServerCredential::SecretSlot &slot : credential.secretSlots()) {
                // An empty slot is skipped, so blanking a server secret in memory does not remove
                // the one in the keychain. The custom API save treats an emptied field
                // differently.
                if (const std::optional<QString> value = slot.get(); value && !value->isEmpty())
                    discard(SecretStore::instance().write(
                        SecretStore::entryKey(config.id, credential.username, slot.field), *value));
            }
        }
        for (ServerCredential::SecretSlot &slot : config.secretSlots())
            if (const std::optional<QString> value = slot.get(); value && !value->isEmpty())
                discard(SecretStore::instance().write(
                    SecretStore::entryKey(config.id, config.username, slot.field), *value));
    }
}

void AppSettings::saveMusicServerSettings()
{
    logDebug(tag, QStringLiteral("保存音乐服务器配置"));
    appEventBus().fire(MusicServerSettingsSavedEvent{});
    storeServerSecrets();
    // Only the JSON is blanked; musicServer keeps its secrets for the running session.
    save(QString::fromLatin1(MusicServerSettings::key), musicServer.toJson(SecretForm::blanked));
}

void AppSettings::saveThemeSettings()
{
    saveGroup(theme);
    appEventBus().fire(ThemeSettingsSavedEvent{});
}

void AppSettings::saveCustomApiSettings()
{
    // Works on a copy, so that blanking the fields for the file leaves the values in customApi
    // usable.
    CustomApiSettings stored = customApi;
    for (auto [field, value] : {std::pair{"authentication", &stored.authentication},
             std::pair{"translationAppKey", &stored.translationAppKey}}) {
        // An emptied field removes the kept secret: else the next start would bring it back.
        if (value->has_value()) {
            discard(SecretStore::instance().write(customApiKey(field), **value));
            *value = QString();
        }
    }
    save(QString::fromLatin1(CustomApiSettings::key), stored.toJson());
}

void AppSettings::setCurrentQueueSource(std::function<std::optional<SavedPlayQueue>()> source)
{
    m_queueSource = std::move(source);
}

void AppSettings::setTiming(
    const Clock *clock, std::unique_ptr<Timer> debounceTimer, std::unique_ptr<Timer> windowTimer)
{
    // A null clock selects the system clock, but the window timer must not be null, since
    // saveLastPlaylist uses it unchecked.
    m_clock = clock ? clock : &Clock::system();
    m_lastPlaylistDebouncer = std::make_unique<Debouncer>(
        lastPlaylistDebounceMs, [this] { saveLastPlaylist(); }, std::move(debounceTimer));
    m_windowTimer = std::move(windowTimer);
    // The old time was read from the previous clock and can't be compared with the new one.
    m_lastPlaylistSaveMs.reset();
}

void AppSettings::scheduleLastPlaylistSave()
{
    m_lastPlaylistDebouncer->call();
}

void AppSettings::saveLastPlaylist()
{
    const qint64 now = m_clock->nowMs();
    // With a save at 50000 and a call at 53000, 3000 is below 10000, so the timer is set for 7000.
    // It fires at 60000, where the difference of 10000 is no longer inside the window and the
    // queue is written.
    if (m_lastPlaylistSaveMs && now - *m_lastPlaylistSaveMs < lastPlaylistWindowMs) {
        // A running timer is left alone; restarting it is not needed, as the wait always ends at
        // the same moment and the queue is fetched only then.
        if (!m_windowTimer->isActive()) {
            const int wait = int(*m_lastPlaylistSaveMs + lastPlaylistWindowMs - now);
            m_windowTimer->startOnce(
                std::chrono::milliseconds(wait), [this] { saveLastPlaylist(); });
        }
        return;
    }
    m_windowTimer->stop();
    writeLastPlaylist();
}

void AppSettings::setLastPlaylistWriter(LastPlaylistWriter writer)
{
    m_writer = std::move(writer);
}

void AppSettings::storeLastPlaylist(const SavedPlayQueue &queue)
{
    save(QStringLiteral("last_playlist"), queue.toJson());
    lastPlaylist = queue;
}

QCoro::Task<void> AppSettings::saveLastPlaylistNow()
{
    // This save covers whatever was pending, so both waits are dropped rather than left to save
    // again afterwards.
    m_lastPlaylistDebouncer->cancel();
    m_windowTimer->stop();
    // The writer is awaited here instead of going through writeLastPlaylist, which only starts it
    // and returns before the rows are stored.
    if (m_writer.write) {
        if (m_writer.canSave && !m_writer.canSave())
            co_return;
        m_lastPlaylistSaveMs = m_clock->nowMs();
        co_await m_writer.write();
        co_return;
    }
    writeLastPlaylist();
}

void AppSettings::writeLastPlaylist()
{
    if (m_writer.write) {
        if (m_writer.canSave && !m_writer.canSave())
            return;
        // Noted before the save runs: a trigger while it runs falls into the window.
        m_lastPlaylistSaveMs = m_clock->nowMs();
        discard(m_writer.write());
        return;
    }
    if (!m_queueSource)
        return;
    const std::optional<SavedPlayQueue> queue = m_queueSource();
    // Without a queue the save time stays untouched, so the window does not hold back the next
    // real save.
    if (!queue)
        return;
    m_lastPlaylistSaveMs = m_clock->nowMs();
    storeLastPlaylist(*queue);
}

void AppSettings::removeLastPlaylist()
{
    removeSettings(QStringLiteral("last_playlist"));
}
