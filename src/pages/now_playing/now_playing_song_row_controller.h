#pragma once

#include "playback/audio_info.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class MusicBarModel;
class PlayerManager;

// The subtitle of an album's song list opened from now playing: "year: " and the year, or
// "Unknown" when the song has no year. Only a missing (or non-positive) year is unknown: an
// album of 1970 or 1965 keeps its year.
QString albumYearSubtitle(std::optional<qint64> year);

// The song block at the top of the now-playing player column: the current item's texts, its
// starred and local-copy marks, and the actions its links and buttons start. Radio stations
// (items with a direct stream URL) get the sleep timer and speed buttons instead of favourite
// and more.
class NowPlayingSongRowController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasItem READ hasItem NOTIFY changed)
    Q_PROPERTY(bool radio READ radio NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    // Whether the info line shows the artist and album links (else `placeholder`).
    Q_PROPERTY(bool showsLinks READ showsLinks NOTIFY changed)
    Q_PROPERTY(QString artists READ artists NOTIFY changed)
    Q_PROPERTY(QString album READ album NOTIFY changed)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY changed)
    Q_PROPERTY(bool starred READ starred NOTIFY changed)
    Q_PROPERTY(bool localCopy READ localCopy NOTIFY changed)

public:
    struct Environment
    {
        QPointer<PlayerManager> player;
        // The shell's now-playing flag, cleared once another page opened.
        QPointer<MusicBarModel> bar;
        std::function<void(const QString &location)> push;
        // Stars or unstars the songs (with notices, the current item refreshed on success).
        std::function<QCoro::Task<bool>(bool star, QStringList itemIds)> setFavourite;
        std::function<void()> openArtist;
        // Reads the song's store row (none when it is not stored).
        std::function<QCoro::Task<std::optional<SongRecord>>(QString storeId)> songRecord;
        // Shows the song's action sheet for its store row key.
        std::function<void(const QString &storeId)> showSongActions;
    };
    static Environment appEnvironment();

    explicit NowPlayingSongRowController(QObject *parent = nullptr);
    explicit NowPlayingSongRowController(Environment environment, QObject *parent = nullptr);

    bool hasItem() const { return m_item.has_value(); }
    bool radio() const { return m_item && m_item->directUrl.has_value(); }
    QString title() const;
    QString subtitle() const { return m_item ? m_item->subtitle.value_or(QString()) : QString(); }
    bool showsLinks() const;
    QString artists() const;
    QString album() const { return m_item ? m_item->album.value_or(QString()) : QString(); }
    QString placeholder() const;
    bool starred() const { return m_item && m_item->starred; }
    bool localCopy() const;

    Q_INVOKABLE void openCurrentSongInfo();
    Q_INVOKABLE void openCurrentAlbum();
    Q_INVOKABLE void openCurrentArtist();
    Q_INVOKABLE void openCurrentSongActions();
    Q_INVOKABLE void toggleCurrentFavourite();
Q_SIGNALS:
    void changed();

protected:
    // The texts made here ("Song Name", the placeholders) follow a new language.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void hideNowPlaying();
    static QCoro::Task<void> openAlbum(QPointer<NowPlayingSongRowController> self);
    static QCoro::Task<void> openSongActions(QPointer<NowPlayingSongRowController> self);
    void onItem(const std::optional<AudioInfo> &item);

    Environment m_env;
    std::optional<AudioInfo> m_item;
};
