#pragma once

#include "core/event_bus/app_event_bus.h"
#include "core/util/current_instance.h"
#include "lyrics/current_lyrics_bloc.h"
#include "lyrics/lyric_sources.h"

#include <QObject>

#include <memory>

class AppSettings;
class PlayerManager;
struct AudioInfo;

// Joins the player to the lyric lines: the current item's lyric is read from the store (and
// looked for when it has none), the lines follow the player's position, and lyrics that a
// LyricsUpdateEvent brings are stored and shown when they belong to the current song.
class PlayerLyricsLink final : public QObject, public CurrentLyricsSource
{
public:
    PlayerLyricsLink(PlayerManager &player, const AppSettings &settings, AppEventBus &bus,
        QObject *parent = nullptr);
    ~PlayerLyricsLink() override;

    CurrentLyricsBloc &bloc() { return m_bloc; }

    std::optional<CurrentLyricsItem> currentItem() const override;
    std::optional<NextLyricsItem> nextItem() const override;
    void setCurrentLyricOffset(qint64 offsetMs) override;

private:
    // The current item's lyric state; the lookups that run for it hold it until they end.
    struct Current final : CurrentItemLyrics
    {
        CurrentLyricsItem item;
        QString lyric;
        bool active = true;
        std::optional<QString> currentSongId() const override;
        QString currentLyricText() const override { return lyric; }
        void setCurrentLyricText(const QString &text) override { lyric = text; }
        void setCurrentSplitLyrics(const std::optional<SplitLyrics> &split) override;
    };

    void onItem(const std::optional<AudioInfo> &item);
    // Splits the current lyric again when what the settings drop (empty lines) changed.
    void onThemeSettingsSaved();
    void load(std::shared_ptr<Current> current, bool searchWhenNone);
    QCoro::Task<void> loadTask(std::shared_ptr<Current> current, bool searchWhenNone);
    QCoro::Task<void> onUpdate(LyricsUpdateEvent event);

    PlayerManager &m_player;
    std::shared_ptr<Current> m_current;
    CurrentLyricsBloc m_bloc;
    EventSubscription m_updates;
    EventSubscription m_themeSaves;
    CurrentInstance<CurrentLyricsSource> m_sourceSlot{*this};
};
