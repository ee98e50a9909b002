#pragma once

#include "core/util/instance_count.h"
#include "core/util/qt_timer.h"
#include "service/model/cover_art_ref.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

// The loading side of a cover view: which cover file to show for the item it is given. It loads
// when it first gets an item (400 ms later when `delayed`, so a list scrolled past fast asks for
// nothing), and again whenever it is given another item. A load starts once the fields given
// together are all in (QML sets them one at a time, in one turn of the event loop). One load at a
// time: an item given during a load is taken up when that load ends. A failed load shows the
// placeholder, never the previous item's picture. The same item's fields changed while its load
// runs are asked for again when it ends, in place of its answer. Loads take turns with the other
// cover views (CoverLoadQueue); `loading` holds while one waits for its turn too. A view made
// inactive (a grid's tile put in its pool) is as new: no old picture, no load waiting or
// started, and the answer of a load that runs is dropped; made active again, it loads its item.
class CoverImageController : public QObject, private InstanceCount<CoverImageController>
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString itemId READ itemId WRITE setItemId NOTIFY coverChanged)
    Q_PROPERTY(QString coverArtId READ coverArtId WRITE setCoverArtId NOTIFY coverChanged)
    Q_PROPERTY(int coverType READ coverType WRITE setCoverType NOTIFY coverChanged)
    Q_PROPERTY(QString serverId READ serverId WRITE setServerId NOTIFY coverChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY coverChanged)
    Q_PROPERTY(QString album READ album WRITE setAlbum NOTIFY coverChanged)
    Q_PROPERTY(QString artist READ artist WRITE setArtist NOTIFY coverChanged)
    Q_PROPERTY(bool delayed READ delayed WRITE setDelayed NOTIFY coverChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY coverChanged)
    Q_PROPERTY(QString source READ source NOTIFY stateChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY stateChanged)

public:
    static constexpr int delayMs = 400;
    using CoverLoader = std::function<QCoro::Task<std::optional<QString>>(CoverArtRef)>;
    using InstanceCount<CoverImageController>::liveCount;

    explicit CoverImageController(QObject *parent = nullptr);
    // Tests: another loader and the delay's timer.
    CoverImageController(
        CoverLoader loader, std::unique_ptr<Timer> timer, QObject *parent = nullptr);
    ~CoverImageController() override;

    // None shows the placeholder only.
    void setCover(const std::optional<CoverArtRef> &cover);
    std::optional<CoverArtRef> cover() const { return m_cover; }

    QString itemId() const { return m_cover ? m_cover->itemId : QString(); }
    void setItemId(const QString &id);
    QString coverArtId() const;
    void setCoverArtId(const QString &id);
    int coverType() const { return int(m_fields.coverType); }
    void setCoverType(int type);
    QString serverId() const { return m_fields.serverId; }
    void setServerId(const QString &id);
    QString title() const { return m_fields.title.value_or(QString()); }
    void setTitle(const QString &title);
    QString album() const { return m_fields.album.value_or(QString()); }
    void setAlbum(const QString &album);
    QString artist() const { return m_fields.artist.value_or(QString()); }
    void setArtist(const QString &artist);
    bool delayed() const { return m_delayed; }
    void setDelayed(bool delayed);
    bool active() const { return m_active; }
    void setActive(bool active);

    std::optional<QString> file() const { return m_file; }
    QString source() const;
    bool loading() const;
    bool loaded() const { return m_loaded; }

Q_SIGNALS:
    void coverChanged();
    void stateChanged();
    // After each load attempt, with the file now shown (empty when none).
    void coverLoaded(const QString &file);

private:
    void fieldsChanged();
    // `soon`: a load starts at the end of this turn (the fields given now may not all be in).
    void refresh(bool soon);
    void startLoad();
    // At the end of this turn of the event loop.
    void startLoadSoon();
    void withdrawLoad();
    QCoro::Task<void> load();

    CoverLoader m_loader;
    std::unique_ptr<Timer> m_timer;
    CoverArtRef m_fields; // what QML set; `m_cover` is it when an item id is given
    std::optional<CoverArtRef> m_cover;
    std::optional<CoverArtRef> m_lastLoaded;
    std::optional<QString> m_file;
    bool m_delayed = false;
    bool m_loaded = false;
    bool m_loading = false;
    bool m_startQueued = false;
    bool m_active = true;
    int m_generation = 0;
};
