#pragma once

#include "playback/audio_info.h"
#include "playback/play_queue.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class AudioPlayer;
class AudioQueueManager;
class PlayerManager;
class PlayQueueBloc;

// The rows of the play-queue panel: the queue's entries in play order as the queue bloc
// publishes them, the entry that is current, the play mode; a tap plays an entry, the remove
// button takes it out of the queue. It keeps no copy of the queue beyond what the bloc holds.
class PlayQueuePanelModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count NOTIFY queueChanged)
    // The current entry's row, -1 without one.
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY queueChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    Q_PROPERTY(int playMode READ playMode NOTIFY queueChanged)
    Q_PROPERTY(QString playModeName READ playModeName NOTIFY queueChanged)

public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        ArtistsRole,
        CurrentRole,
        StoreIdRole,
        RoamingRole,
        // What a song card of the TV queue strip shows and opens.
        AlbumRole,
        AlbumIdRole,
        YearRole,
        ItemIdRole,
        ServerIdRole,
        CoverArtIdRole,
    };

    // Follows the app's player manager and queue bloc.
    explicit PlayQueuePanelModel(QObject *parent = nullptr);
    PlayQueuePanelModel(PlayerManager *player, PlayQueueBloc *bloc, QObject *parent = nullptr);
    ~PlayQueuePanelModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_items.size()); }
    int currentIndex() const;
    bool playing() const;
    int playMode() const;
    QString playModeName() const;

    // The row's entry: the current one toggles play and pause, another one is switched to and
    // played.
    Q_INVOKABLE void playEntry(int row);
    // The row's texts and ids by their role names (empty for a row out of range).
    Q_INVOKABLE QVariantMap entry(int row) const;
    // The same for the queue strip, which tells the current entry by its store id when its card
    // was built (`wasCurrent`), not by its row.
    Q_INVOKABLE void playEntryAs(int row, bool wasCurrent);
    Q_INVOKABLE void removeEntry(int row);
    Q_INVOKABLE void switchPlayMode();

    // The tap action on a queue entry (`wasCurrent`: it was the current entry when its row was
    // built; `player`: the back end current then, none before the player is ready).
    static QCoro::Task<void> playQueueEntry(
        AudioQueueManager *queue, qsizetype index, bool wasCurrent, QPointer<AudioPlayer> player);

Q_SIGNALS:
    void queueChanged();
    void playingChanged();

private:
    void readQueue();

    QPointer<PlayerManager> m_player;
    QPointer<PlayQueueBloc> m_bloc;
    QList<AudioInfo> m_items;
    QList<QMetaObject::Connection> m_connections;
};
