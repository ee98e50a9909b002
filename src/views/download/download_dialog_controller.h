#pragma once

#include "service/model/song_record.h"

#include <QCoroTask>
#include <QObject>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

// The logic of the download dialog: the folder it shows, the quality chips, and the two
// buttons. Changes of folder and quality are stored at once, also when no download starts.
class DownloadDialogController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The songs to queue (a QList<SongRecord> as the opener handed it over).
    Q_PROPERTY(QVariant songs READ songs WRITE setSongs NOTIFY songsChanged)
    Q_PROPERTY(QString location READ location NOTIFY locationChanged)
    // {quality: position, label}, highest rank first, without unknown.
    Q_PROPERTY(QVariantList qualities READ qualities CONSTANT)
    Q_PROPERTY(int selectedQuality READ selectedQuality NOTIFY selectedQualityChanged)

public:
    explicit DownloadDialogController(QObject *parent = nullptr);
    ~DownloadDialogController() override;

    QVariant songs() const { return QVariant::fromValue(m_songs); }
    void setSongs(const QVariant &songs);
    QString location() const { return m_location; }
    QVariantList qualities() const;
    int selectedQuality() const;

    // A chip became selected: its quality is stored.
    Q_INVOKABLE void selectQuality(int position);
    // The Change button: true when the folder picker may open (it always may here).
    Q_INVOKABLE bool changeLocation();
    // The picker's outcome: a folder, or none (cancelled).
    Q_INVOKABLE void locationChosen(const QUrl &folder);
    Q_INVOKABLE void locationNotChosen();
    // Closes the dialog, queues the songs under the loading overlay, tells how many, and
    // starts the queue.
    Q_INVOKABLE void startDownload();

    // Whether the storage may be read; on this platform it always may.
    static bool alwaysGranted() { return true; }

Q_SIGNALS:
    void songsChanged();
    void locationChanged();
    void selectedQualityChanged();

private:
    QCoro::Task<void> queueSongs(QList<SongRecord> songs);

    QList<SongRecord> m_songs;
    QString m_location;
};
