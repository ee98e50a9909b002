#pragma once

#include "core/event_bus/app_event_bus.h"
#include "lyrics/current_lyrics_bloc.h"
#include "playback/audio_info.h"
#include "playback/player_types.h"

#include <QColor>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <optional>

class PlayerManager;
class QQmlEngine;
class QJSEngine;

// What the music bar and the mini window show and do: the current song and its texts, the
// lyric lines, the queue's titles for the pager, the seek line and the play mode, all read
// from the player manager through its notices (the bar never keeps a back end); and the
// app-wide flags the bar shares with the shell: whether the now-playing panel is shown and the
// selection bar of a song list in selection mode.
class MusicBarModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool hasSong READ hasSong NOTIFY songChanged)
    Q_PROPERTY(QString title READ title NOTIFY songChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY songChanged)
    Q_PROPERTY(QString artists READ artists NOTIFY songChanged)
    Q_PROPERTY(QString album READ album NOTIFY songChanged)
    Q_PROPERTY(QString secondLine READ secondLine NOTIFY songChanged)
    Q_PROPERTY(bool hasDirectUrl READ hasDirectUrl NOTIFY songChanged)
    Q_PROPERTY(bool starred READ starred NOTIFY songChanged)
    Q_PROPERTY(bool isLongAudio READ isLongAudio NOTIFY songChanged)
    // The player's playing flag (the play button shows pause while it is set).
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    Q_PROPERTY(QString itemId READ itemId NOTIFY songChanged)
    // The current song's store key, empty without one (the song menu reads its row).
    Q_PROPERTY(QString songKey READ songKey NOTIFY songChanged)
    // The time label's status: the sleep timer's time left while it runs, else empty.
    Q_PROPERTY(QString timeStatus READ timeStatus NOTIFY timeStatusChanged)
    Q_PROPERTY(QString coverArtId READ coverArtId NOTIFY songChanged)
    Q_PROPERTY(QString serverId READ serverId NOTIFY songChanged)
    Q_PROPERTY(int rewindSeconds READ rewindSeconds NOTIFY settingsChanged)
    Q_PROPERTY(bool showTitleInControlBar READ showTitleInControlBar NOTIFY settingsChanged)
    Q_PROPERTY(bool darkAppearance READ darkAppearance NOTIFY settingsChanged)
    Q_PROPERTY(int playMode READ playMode NOTIFY queueChanged)
    Q_PROPERTY(QVariantList queueTitles READ queueTitles NOTIFY queueChanged)
    Q_PROPERTY(int queueIndex READ queueIndex NOTIFY queueChanged)
    Q_PROPERTY(double position READ position NOTIFY positionChanged)
    Q_PROPERTY(double buffered READ buffered NOTIFY positionChanged)
    Q_PROPERTY(double duration READ duration NOTIFY positionChanged)
    Q_PROPERTY(bool hasLyrics READ hasLyrics NOTIFY lyricsChanged)
    Q_PROPERTY(QString lyricTop READ lyricTop NOTIFY lyricsChanged)
    Q_PROPERTY(QString lyricBottom READ lyricBottom NOTIFY lyricsChanged)
    Q_PROPERTY(bool lyricTopBold READ lyricTopBold NOTIFY lyricsChanged)
    // The line sung now, empty without one.
    Q_PROPERTY(QString currentLyricLine READ currentLyricLine NOTIFY lyricsChanged)
    Q_PROPERTY(QColor accent READ accent NOTIFY songChanged)
    Q_PROPERTY(double bottomInset READ bottomInset NOTIFY settingsChanged)
    Q_PROPERTY(double volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(bool muted READ muted NOTIFY volumeChanged)
    Q_PROPERTY(bool nowPlayingPanelShown READ nowPlayingPanelShown WRITE setNowPlayingPanelShown
            NOTIFY nowPlayingPanelShownChanged)
    Q_PROPERTY(
        QVariant selectionBar READ selectionBar WRITE setSelectionBar NOTIFY selectionBarChanged)

public:
    struct Environment
    {
        std::function<qint64()> rewindSeconds;
        std::function<qint64()> longAudioMinMinutes;
        std::function<bool()> showTitleInControlBar;
        std::function<bool()> darkAppearance;
        std::function<qint64()> musicControllerOffset;
        // Stars or unstars the songs on their server (and in the store); true once the
        // server accepted it.
        std::function<QCoro::Task<bool>(QStringList itemIds, bool starred)> setFavourite;
        std::function<void(const QString &location)> push;
    };

    // The steps in which `position` and `buffered` follow the player (at most four a second of
    // played time).
    static constexpr std::chrono::milliseconds positionStep{250};

    // No default constructor: Qt 6.4 would build its own singleton with it (see Theme).
    explicit MusicBarModel(QObject *parent);
    MusicBarModel(Environment env, QObject *parent = nullptr);
    ~MusicBarModel() override;

    // The start-up's favourite action (the song actions'), which this module cannot reach.
    void setFavouriteAction(decltype(Environment::setFavourite) action)
    {
        m_env.setFavourite = std::move(action);
    }
    // The texts it makes itself (the app name, "Connect your music") in the new language, in
    // the bar and in its pages of queue titles.
    void retranslate()
    {
        Q_EMIT songChanged();
        Q_EMIT queueChanged();
    }
    // Follows this player (none: shows nothing).
    void attach(PlayerManager *player);
    // Follows the lyric lines of the current song.
    void attachLyrics(CurrentLyricsBloc *lyrics);
    // The lines around the position (what the lyric machine publishes).
    void setLines(const std::optional<LyricsLines> &lines);

    bool hasSong() const { return m_song.has_value(); }
    QString title() const;
    QString subtitle() const;
    QString artists() const;
    QString album() const;
    QString secondLine() const;
    bool hasDirectUrl() const { return m_song && m_song->directUrl.has_value(); }
    bool starred() const { return m_song && m_song->starred; }
    bool isLongAudio() const;
    bool playing() const { return m_playing; }
    QString itemId() const { return m_song ? m_song->itemId : QString(); }
    QString songKey() const { return m_song ? m_song->id : QString(); }
    QString timeStatus() const;
    QString coverArtId() const { return m_song ? m_song->coverArtId : QString(); }
    QString serverId() const { return m_song ? m_song->serverId : QString(); }
    int rewindSeconds() const;
    bool showTitleInControlBar() const;
    bool darkAppearance() const;
    int playMode() const { return m_playMode; }
    QVariantList queueTitles() const;
    int queueIndex() const { return m_queueIndex; }
    double position() const { return double(m_position.progress.count()); }
    double buffered() const { return double(m_position.buffered.count()); }
    double duration() const { return double(m_position.total.count()); }
    bool hasLyrics() const;
    QString lyricTop() const;
    QString lyricBottom() const;
    bool lyricTopBold() const;
    QString currentLyricLine() const;
    // The colour the playing item's cover gives the bar (coverAccentColour of its palette).
    QColor accent() const;
    double bottomInset() const;
    double volume() const;
    bool muted() const;
    Q_INVOKABLE void setVolume(double volume);
    Q_INVOKABLE void setMuted(bool muted);
    bool nowPlayingPanelShown() const { return m_nowPlayingPanelShown; }
    void setNowPlayingPanelShown(bool shown);
    QVariant selectionBar() const { return m_selectionBar; }
    void setSelectionBar(const QVariant &bar);

    // The outer transport buttons: tap and long press swap in the long-audio form.
    Q_INVOKABLE void leftTapped();
    Q_INVOKABLE void leftHeld();
    Q_INVOKABLE void rightTapped();
    Q_INVOKABLE void rightHeld();
    Q_INVOKABLE void previous();
    Q_INVOKABLE void next();
    Q_INVOKABLE void skipBackward();
    Q_INVOKABLE void skipForward();
    Q_INVOKABLE void seek(double positionMs);
    Q_INVOKABLE void switchPlayMode();
    Q_INVOKABLE void toggleFavourite();
    // The pager was moved to `index` by the user.
    Q_INVOKABLE void pageChanged(int index);
    // The title row: opens the now-playing panel, or closes it and shows the song's details.
    Q_INVOKABLE void openTitle();
    // True when there is a queue to show (the bar then opens the queue panel).
    Q_INVOKABLE bool canShowQueue() const;

    // The texts of a song as the bar shows them (title row and second row).
    static QString titleOf(const std::optional<AudioInfo> &song);
    static QString secondLineOf(const std::optional<AudioInfo> &song);
    // The space every list leaves under its last row for the music bar.
    static double musicBarBottomInset(double safeAreaBottom, qint64 musicControllerOffset);

    static MusicBarModel *create(QQmlEngine *engine, QJSEngine *);
    static MusicBarModel *&currentSlot();

Q_SIGNALS:
    void songChanged();
    void settingsChanged();
    void queueChanged();
    void positionChanged();
    void lyricsChanged();
    void nowPlayingPanelShownChanged();
    void selectionBarChanged();
    void volumeChanged();
    void playingChanged();
    void timeStatusChanged();

private:
    void setPlaying(bool playing);
    void setSong(const std::optional<AudioInfo> &song);
    void readQueue();
    void connectVolume();

    Environment m_env;
    EventSubscription m_stopTimerChanged;
    QPointer<PlayerManager> m_player;
    QList<QMetaObject::Connection> m_connections;
    std::optional<AudioInfo> m_song;
    QList<AudioInfo> m_queue;
    int m_queueIndex = 0;
    int m_playMode = 0;
    DurationStateEvent m_position;
    std::optional<LyricsLines> m_lines;
    QMetaObject::Connection m_lyricsConnection;
    QPointer<QObject> m_volumeSource;
    QMetaObject::Connection m_volumeConnection;
    bool m_nowPlayingPanelShown = false;
    bool m_playing = false;
    QVariant m_selectionBar;
};
