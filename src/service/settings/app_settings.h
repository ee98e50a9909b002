#pragma once

#include "core/clock.h"
#include "core/settings/settings_groups.h"
#include "core/settings/settings_io.h"
#include "core/util/current_instance.h"
#include "core/util/debouncer.h"
#include "core/util/qt_timer.h"
#include "core/value_notifier.h"
#include "service/config/music_server_settings.h"
#include "service/settings/saved_play_queue.h"
#include "service/settings/service_settings_groups.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

// Fired on the event bus after the server configurations were saved.
struct MusicServerSettingsSavedEvent
{
    bool operator==(const MusicServerSettingsSavedEvent &) const = default;
    QString toString() const { return QStringLiteral("MusicServerSettingsSavedEvent"); }
};

// Fired on the event bus after the theme settings were saved; the app's colours follow them.
struct ThemeSettingsSavedEvent
{
    bool operator==(const ThemeSettingsSavedEvent &) const = default;
    QString toString() const { return QStringLiteral("ThemeSettingsSavedEvent"); }
};

// Every user setting: one object per group, read once by loadAll and shared for the life of
// the process; code changes a field in place and calls the group's save operation.
class AppSettings
{
public:
    static constexpr int currentVersion = 3;

    AppSettings();
    ~AppSettings();
    AppSettings(const AppSettings &) = delete;
    AppSettings &operator=(const AppSettings &) = delete;

    // The settings that the app's owner registered.
    static AppSettings &instance() { return CurrentInstance<AppSettings>::get(); }
    static AppSettings *&currentSlot();

    // The holders.
    MusicServerSettings musicServer;
    TransformSettings transform;
    PlayModeSettings playMode;
    SortSettings sort;
    ValueNotifier<LibrarySettings> library;
    std::optional<SavedPlayQueue> lastPlaylist;
    PlayerSettings player;
    GestureSettings gesture;
    CustomApiSettings customApi;
    CustomContentSettings customContent;
    QuoteServiceSettings quoteService;
    TranslationServiceSettings translationService;
    ThemeSettings theme;
    DataFetchSettings dataFetch;
    ReplayGainSettings replayGain;
    WindowFrameSettings windowFrame;
    DesktopSettings desktop;
    PersonalizationSettings personalization;
    LyricsSettings lyrics;
    OtherSettings other;
    NetworkSettings network;
    int version = 0;

    template <typename T>
    static std::optional<T> read(const QString &key, const FromJson<T> &fromJson)
    {
        return readSettings<T>(key, fromJson);
    }
    template <typename T>
    static T readGroup(const QString &key, const FromJson<T> &fromJson, T fallback)
    {
        return readSettingsGroup<T>(key, fromJson, std::move(fallback));
    }
    static std::optional<SavedPlayQueue> readLastPlaylist();
    static void save(const QString &key, const Json &object) { saveSettings(key, object); }

    // Reads every group in its order, moves clear secrets of older stores to the keychain and
    // fills the secrets of the server configurations from it, then upgrades to version 3.
    QCoro::Task<void> loadAll();
    void saveConfigVersion() { ::saveConfigVersion(version); }

    static void addServer(MusicServerSettings &settings, ServerConfig config, bool select = false);

    void saveMusicServerSettings();
    // Stores one group (its whole object) under its key.
    template <typename G> static void saveGroup(const G &group)
    {
        save(QString::fromLatin1(G::key), group.toJson());
    }
    template <typename G> static void saveGroup(const ValueNotifier<G> &group)
    {
        saveGroup(group.value());
    }
    // Calls `visit` with each group that is read and saved by its key alone, in load order
    // (the server configurations and the last queue have rules of their own).
    template <typename F> void forEachGroup(F &&visit)
    {
        visit(transform);
        visit(playMode);
        visit(sort);
        visit(library);
        visit(player);
        visit(gesture);
        visit(customApi);
        visit(customContent);
        visit(theme);
        visit(dataFetch);
        visit(replayGain);
        visit(windowFrame);
        visit(desktop);
        visit(personalization);
        visit(lyrics);
        visit(other);
        visit(network);
        visit(quoteService);
        visit(translationService);
    }

    void saveTransformSettings() { saveGroup(transform); }
    void savePlayModeSettings() { saveGroup(playMode); }
    void saveSortSettings() { saveGroup(sort); }
    void saveLibrarySettings() { saveGroup(library); }
    void savePlayerSettings() { saveGroup(player); }
    void saveGestureSettings() { saveGroup(gesture); }
    void saveCustomApiSettings();
    void saveCustomContentSettings() { saveGroup(customContent); }
    void saveThemeSettings();
    void saveDataFetchSettings() { saveGroup(dataFetch); }
    void saveReplayGainSettings() { saveGroup(replayGain); }
    void saveWindowFrameSettings() { saveGroup(windowFrame); }
    void saveDesktopSettings() { saveGroup(desktop); }
    void savePersonalization() { saveGroup(personalization); }
    void saveLyricsSettings() { saveGroup(lyrics); }
    void saveOtherSettings() { saveGroup(other); }
    void saveNetworkSettings() { saveGroup(network); }
    void saveTranslationServiceSettings() { saveGroup(translationService); }

    // The last play queue. The playback side hands in where the current queue comes from (the
    // queue with its position in milliseconds, or none without a queue).
    void setCurrentQueueSource(std::function<std::optional<SavedPlayQueue>()> source);
    // A save 1 second after the last of a burst of calls.
    void scheduleLastPlaylistSave();
    // Saves at most once every 10 seconds; a save asked for inside the window is postponed
    // to the end of the window, never dropped (dropping it loses the final position at quit).
    void saveLastPlaylist();
    void removeLastPlaylist();

    // The playback side's part of a save of the last queue. `canSave` false (a radio station
    // plays) skips a save without counting it; `write` stores the queue's rows, then the group
    // through `storeLastPlaylist`. When set, it is used instead of the queue source.
    struct LastPlaylistWriter
    {
        std::function<bool()> canSave;
        std::function<QCoro::Task<void>()> write;
    };
    void setLastPlaylistWriter(LastPlaylistWriter writer);
    // Saves the group "last_playlist" and remembers the queue.
    void storeLastPlaylist(const SavedPlayQueue &queue);
    // The save at quit: the pending wait and the 10-second window are skipped, so the last
    // change is never lost; completes when the save is stored.
    QCoro::Task<void> saveLastPlaylistNow();

    // Tests: the clock and timers that the last-queue saves run on.
    void setTiming(const Clock *clock, std::unique_ptr<Timer> debounceTimer,
        std::unique_ptr<Timer> windowTimer);

private:
    void writeLastPlaylist();
    QCoro::Task<bool> syncServerSecrets();
    QCoro::Task<bool> syncCustomApiSecrets();
    void storeServerSecrets();
    bool blankLibrarySecrets();

    const Clock *m_clock;
    std::unique_ptr<Debouncer> m_lastPlaylistDebouncer;
    std::unique_ptr<Timer> m_windowTimer;
    std::optional<qint64> m_lastPlaylistSaveMs;
    std::function<std::optional<SavedPlayQueue>()> m_queueSource;
    LastPlaylistWriter m_writer;
};
