#pragma once

#include "service/model/song_record.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class PlayerManager;
class SuggestionBloc;

// What the suggestion list shows for the playing song: up to 3 similar songs (never for an
// Audio Station server) and up to 10 hot songs of its artists, each row telling whether the
// song is queued already; a row plays its song within the queue, its add button queues it
// after the current entry.
class SuggestionListController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool showSimilar READ showSimilar NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    // Rows: {key, itemId, serverId, coverArtId, title, subtitle, queued}, and for the song
    // cards {storeId, id (the server's, as itemId), artists, album, albumId, year}.
    Q_PROPERTY(QVariantList similarSongs READ similarSongs NOTIFY changed)
    Q_PROPERTY(QVariantList hotSongs READ hotSongs NOTIFY changed)
    // Every similar song (the TV strip's), not only the first ones; section "similarAll".
    Q_PROPERTY(QVariantList allSimilarSongs READ allSimilarSongs NOTIFY changed)

public:
    static constexpr int kSimilarShown = 3;
    static constexpr int kHotShown = 10;

    // The app's suggestion machine and player.
    explicit SuggestionListController(QObject *parent = nullptr);
    SuggestionListController(SuggestionBloc *bloc, PlayerManager *player,
        std::function<bool()> isAudioStation, QObject *parent = nullptr);
    ~SuggestionListController() override;

    bool showSimilar() const;
    bool loading() const;
    QVariantList similarSongs() const;
    QVariantList hotSongs() const;
    QVariantList allSimilarSongs() const;

    // `section` is "similar", "similarAll" or "hot"; `index` a row of that section.
    Q_INVOKABLE void play(const QString &section, int index);
    Q_INVOKABLE void add(const QString &section, int index);

Q_SIGNALS:
    void changed();

private:
    QList<SongRecord> shown(const QString &section) const;
    std::optional<SongRecord> songAt(const QString &section, int index) const;
    QVariantList rows(const QList<SongRecord> &songs) const;
    bool isQueued(const QString &rowKey) const;

    QPointer<SuggestionBloc> m_bloc;
    QPointer<PlayerManager> m_player;
    std::function<bool()> m_isAudioStation;
};
