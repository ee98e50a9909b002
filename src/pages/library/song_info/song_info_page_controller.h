#pragma once

#include "core/async/detached.h"
#include "service/model/song_record.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class MusicService;

// The song details page: what the store knows of one song (its tags, its files, its play data
// and, on some servers, its replay gain), read when the page opens and again, from the server,
// on "Refresh". A song found nowhere closes the page with "Not Found". A song without a lyric
// gets one looked up and saved. The rows are {key, label, value, tappable} maps.
class SongInfoPageController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The song's server item id (the route's "id"); empty: nothing loads.
    Q_PROPERTY(QString itemId READ itemId WRITE setItemId NOTIFY songChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY songChanged)
    Q_PROPERTY(QVariantList basicRows READ basicRows NOTIFY songChanged)
    Q_PROPERTY(QVariantList extendedRows READ extendedRows NOTIFY songChanged)
    // Empty where the server kind has no replay gain.
    Q_PROPERTY(QVariantList replayGainRows READ replayGainRows NOTIFY songChanged)
    Q_PROPERTY(bool detailLinkAvailable READ detailLinkAvailable NOTIFY songChanged)

public:
    using SongReader = std::function<QCoro::Task<std::optional<SongRecord>>(
        std::shared_ptr<MusicService> service, QString itemId, bool force)>;
    using LinkOpener = std::function<void(const QUrl &)>;

    explicit SongInfoPageController(QObject *parent = nullptr);
    ~SongInfoPageController() override;

    QString itemId() const { return m_itemId; }
    void setItemId(const QString &id);
    bool loaded() const { return m_song.has_value(); }
    const std::optional<SongRecord> &song() const { return m_song; }
    const std::optional<QString> &cachedPath() const { return m_cachedPath; }
    QVariantList basicRows() const;
    QVariantList extendedRows() const;
    QVariantList replayGainRows() const;
    bool detailLinkAvailable() const;
    // The lyric the page offers: the saved one, else the song's own.
    QString lyricText() const;

    // Tests: another song reader and link opener.
    void setSongReader(SongReader reader) { m_reader = std::move(reader); }
    void setLinkOpener(LinkOpener opener) { m_opener = std::move(opener); }

    // The first load (the page calls it once it is shown).
    Q_INVOKABLE void start() { runDetached(this, load()); }
    QCoro::Task<void> load();
    // Reads the song from the server again (even outside direct mode), then loads it.
    Q_INVOKABLE void refresh() { runDetached(this, refreshNow()); }
    QCoro::Task<void> refreshNow();
    // A row's tap by its key ("title", "album", "albumArtist", "artist", "lyrics").
    Q_INVOKABLE void tapRow(const QString &key);
    Q_INVOKABLE void openDetailLink();

Q_SIGNALS:
    void songChanged();

private:
    static QCoro::Task<void> loadOf(QPointer<SongInfoPageController> self);
    static QCoro::Task<void> fillInLyrics(QPointer<SongInfoPageController> self, SongRecord song);

    QString m_itemId;
    std::optional<SongRecord> m_song;
    std::optional<QString> m_cachedPath;
    SongReader m_reader;
    LinkOpener m_opener;
};
