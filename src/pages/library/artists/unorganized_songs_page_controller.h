#pragma once

#include "service/model/song_record.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

// The page of an artist's unorganized songs: the artist's songs read again, the ones off the
// usual folder depth listed with their paths.
class UnorganizedSongsPageController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The artist as its stored row ("item_id", "name"...), every value as text.
    Q_PROPERTY(QVariantMap artist READ artist WRITE setArtist NOTIFY artistChanged)
    // {heading, created ("" without a time), path ("" without one), itemId}.
    Q_PROPERTY(QVariantList songs READ songRows NOTIFY songsChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY songsChanged)

public:
    explicit UnorganizedSongsPageController(QObject *parent = nullptr);

    QVariantMap artist() const { return m_artist; }
    void setArtist(const QVariantMap &artist);
    const QList<SongRecord> &songs() const { return m_songs; }
    QVariantList songRows() const;
    bool loaded() const { return m_loaded; }

    QCoro::Task<void> load();
    Q_INVOKABLE void play(int row) const;
    Q_INVOKABLE void openInfo(int row) const;

Q_SIGNALS:
    void artistChanged();
    void songsChanged();

private:
    QVariantMap m_artist;
    QList<SongRecord> m_songs;
    bool m_loaded = false;
};
