#pragma once

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The create and edit playlist page: made from the route's arguments (a playlist id to edit,
// or none to create, with songs to put in); which fields the server kind has; and Save.
class PlaylistEditController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The route's "args" map: playlistId, playlistName, isPublic, comment, songIds.
    Q_PROPERTY(QVariantMap args READ args WRITE setArgs NOTIFY argsChanged)
    Q_PROPERTY(bool createMode READ createMode NOTIFY argsChanged)
    Q_PROPERTY(QString name MEMBER m_name NOTIFY argsChanged)
    Q_PROPERTY(QString comment MEMBER m_comment NOTIFY argsChanged)
    Q_PROPERTY(bool isPublic READ isPublic NOTIFY publicChanged)
    Q_PROPERTY(bool publicShown READ publicShown CONSTANT)
    Q_PROPERTY(bool commentShown READ commentShown CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    using QObject::QObject;

    QVariantMap args() const { return m_args; }
    void setArgs(const QVariantMap &args);
    bool createMode() const { return !m_playlistId; }
    bool publicShown() const;
    bool commentShown() const;
    bool busy() const { return m_busy; }
    bool isPublic() const { return m_isPublic; }

    // The "Public" switch: off at once; on only after the warning was confirmed.
    Q_INVOKABLE void setPublicWanted(bool on);
    QCoro::Task<void> askPublic();

    // Saves; on success the playlists reload and the page closes.
    Q_INVOKABLE void save();
    QCoro::Task<bool> saveNow();

Q_SIGNALS:
    void argsChanged();
    void busyChanged();
    void publicChanged();
    void saved();

private:
    QVariantMap m_args;
    std::optional<QString> m_playlistId;
    QString m_name;
    QString m_comment;
    bool m_isPublic = false;
    QStringList m_songIds;
    bool m_busy = false;
};
