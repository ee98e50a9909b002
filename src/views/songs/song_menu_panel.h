#pragma once

#include "core/event_bus/app_event_bus.h"
#include "service/model/enums.h"
#include "service/model/song_record.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

class PlayerManager;

// The action panel of one song (the now-playing views open it as a sheet): its header values
// and the entries of its action grid as a model. It keeps its song current from the event bus
// and rebuilds when the current play item changes.
class SongMenuPanelController : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    // The song: a SongRecord value, or the row key of a stored song (read from the store).
    Q_PROPERTY(QVariant song READ songValue WRITE setSongValue NOTIFY songChanged)
    Q_PROPERTY(bool removable READ removable WRITE setRemovable NOTIFY songChanged)
    Q_PROPERTY(bool hasSong READ hasSong NOTIFY songChanged)
    Q_PROPERTY(QString title READ title NOTIFY songChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY songChanged)
    Q_PROPERTY(QString artistsAlbum READ artistsAlbum NOTIFY songChanged)
    Q_PROPERTY(bool favourite READ favourite NOTIFY songChanged)
    Q_PROPERTY(bool showRating READ showRating NOTIFY songChanged)
    Q_PROPERTY(bool halfStars READ halfStars NOTIFY songChanged)
    Q_PROPERTY(double stars READ stars NOTIFY songChanged)
    Q_PROPERTY(bool ratingBusy READ ratingBusy NOTIFY songChanged)
    Q_PROPERTY(QString itemId READ itemId NOTIFY songChanged)
    Q_PROPERTY(QString coverArtId READ coverArtId NOTIFY songChanged)
    Q_PROPERTY(QString serverId READ serverId NOTIFY songChanged)
    Q_PROPERTY(QString album READ album NOTIFY songChanged)

public:
    enum Role { KeyRole = Qt::UserRole + 1, LabelRole, EnabledRole, IconRole };
    // The grid's entries, in their order; the view row has artist, album and info.
    enum class Entry { playNext, played, add, remove, download, deleteFile, timer, speed };

    explicit SongMenuPanelController(QObject *parent = nullptr);
    ~SongMenuPanelController() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setSong(const SongRecord &song);
    const std::optional<SongRecord> &song() const { return m_song; }
    QVariant songValue() const;
    void setSongValue(const QVariant &value);
    bool removable() const { return m_removable; }
    void setRemovable(bool on);
    // The server kind the panel shows the song for (the current one by default).
    void setServerType(std::optional<MusicServerType> type);
    // The row key of the current play item (followed from the player by default).
    void setCurrentSongId(const QString &rowKey);

    bool hasSong() const { return m_song.has_value(); }
    QString title() const;
    QString subtitle() const;
    QString artistsAlbum() const;
    bool favourite() const;
    bool showRating() const;
    bool halfStars() const;
    double stars() const;
    bool ratingBusy() const { return m_ratingBusy; }
    QString itemId() const;
    QString coverArtId() const;
    QString serverId() const;
    QString album() const;
    QStringList entryKeys() const;

    // Runs an entry of the grid or the view row by its key.
    Q_INVOKABLE void trigger(const QString &key);
    Q_INVOKABLE void toggleFavourite();
    // A value of the rating bar (stars, halves on a scale of 10).
    Q_INVOKABLE void rate(double value);
    // The shown song takes the values of a changed copy (same row key).
    void onSongsChanged(const QList<SongRecord> &songs);

Q_SIGNALS:
    void songChanged();

private:
    struct Shown
    {
        Entry entry;
        QString label;
        bool enabled = true;
    };
    void rebuild();
    static QCoro::Task<void> loadSong(QPointer<SongMenuPanelController> self, QString rowKey);
    static QCoro::Task<void> rateSong(QPointer<SongMenuPanelController> self, double value);

    std::optional<SongRecord> m_song;
    bool m_removable = false;
    bool m_ratingBusy = false;
    std::optional<MusicServerType> m_serverType;
    bool m_serverTypeSet = false;
    QString m_currentSongId;
    std::vector<Shown> m_entries;
    EventSubscription m_changed;
};

// The keys of the entries, as QML triggers them.
QString songMenuEntryKey(SongMenuPanelController::Entry entry);
// The file name of the entry's icon in the views' icon folder.
QString songMenuEntryIcon(SongMenuPanelController::Entry entry);
