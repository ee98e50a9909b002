#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AppSettings;

// Which lists are downloaded after start on Wi-Fi (favourites, most played, playlists of the
// current server) and in which quality. The sources are kept in the transform settings by key:
// "starred_music", "frequently_song", "song_list=<playlist id>".
class AutoDownloadController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // {key, label, kind ("starred", "frequently", "playlist"), on}
    Q_PROPERTY(QVariantList sources READ sources NOTIFY changed)
    // {quality, label, selected}
    Q_PROPERTY(QVariantList qualities READ qualities NOTIFY changed)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)

public:
    explicit AutoDownloadController(QObject *parent = nullptr);

    QVariantList sources() const;
    QVariantList qualities() const;
    bool loaded() const { return m_loaded; }

    Q_INVOKABLE void setSource(const QString &key, bool on);
    Q_INVOKABLE void chooseQuality(int quality);
    // Reads the playlists of the current server (the page does it when it opens).
    Q_INVOKABLE void load();

Q_SIGNALS:
    void changed();

private:
    static QCoro::Task<void> loadPlaylists(QPointer<AutoDownloadController> self);

    struct Playlist
    {
        QString id;
        QString name;
    };
    AppSettings &m_settings;
    QList<Playlist> m_playlists;
    bool m_loaded = false;
};
