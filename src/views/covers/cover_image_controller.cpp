#include "views/covers/cover_image_controller.h"

#include "core/async/detached.h"
#include "core/async/error_text.h"
#include "store/cache/resolve_cover.h"
#include "views/covers/cover_load_queue.h"

#include <QDebug>
#include <QPointer>
#include <QUrl>

#include <algorithm>

namespace {
QCoro::Task<std::optional<QString>> resolveCoverFile(CoverArtRef ref)
{
    const CoverResult result = co_await resolveCover(std::move(ref));
    co_return result.second;
}

std::optional<QString> nonEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}
} // namespace

CoverImageController::CoverImageController(QObject *parent)
    : CoverImageController(resolveCoverFile, std::make_unique<QtTimer>(), parent)
{
}

CoverImageController::CoverImageController(
    CoverLoader loader, std::unique_ptr<Timer> timer, QObject *parent)
    : QObject(parent)
    , m_loader(std::move(loader))
    , m_timer(std::move(timer))
{
}

// A delayed first load that has not started yet never starts; a running one finds the view gone.
CoverImageController::~CoverImageController()
{
    m_timer->stop();
    CoverLoadQueue::shared().forget(this);
}

QString CoverImageController::coverArtId() const
{
    return m_fields.coverArtId.value_or(QString());
}

bool CoverImageController::loading() const
{
    return m_loading || CoverLoadQueue::shared().isWaiting(this);
}

QString CoverImageController::source() const
{
    return m_file ? QUrl::fromLocalFile(*m_file).toString() : QString();
}

void CoverImageController::setCover(const std::optional<CoverArtRef> &cover)
{
    if (cover == m_cover)
        return;
    m_cover = cover;
    if (cover)
        m_fields = *cover;
    Q_EMIT coverChanged();
    refresh(true);
}

void CoverImageController::fieldsChanged()
{
    setCover(m_fields.itemId.isEmpty() ? std::nullopt : std::optional<CoverArtRef>(m_fields));
}

void CoverImageController::setItemId(const QString &id)
{
    m_fields.itemId = id;
    fieldsChanged();
}

void CoverImageController::setCoverArtId(const QString &id)
{
    m_fields.coverArtId = nonEmpty(id);
    fieldsChanged();
}

void CoverImageController::setCoverType(int type)
{
    m_fields.coverType = CoverType(std::clamp(type, 0, int(CoverType::song)));
    fieldsChanged();
}

void CoverImageController::setServerId(const QString &id)
{
    m_fields.serverId = id;
    fieldsChanged();
}

void CoverImageController::setTitle(const QString &title)
{
    m_fields.title = nonEmpty(title);
    fieldsChanged();
}

void CoverImageController::setAlbum(const QString &album)
{
    m_fields.album = nonEmpty(album);
    fieldsChanged();
}

void CoverImageController::setArtist(const QString &artist)
{
    m_fields.artist = nonEmpty(artist);
    fieldsChanged();
}

void CoverImageController::setDelayed(bool delayed)
{
    if (delayed == m_delayed)
        return;
    m_delayed = delayed;
    Q_EMIT coverChanged();
}

void CoverImageController::refresh(bool soon)
{
    if (m_loading || !m_active)
        return; // taken up when the running load ends, or when the view is active again
    if (!m_cover) {
        // A view handed back to the placeholder (a recycled list row) shows no old picture.
        m_timer->stop();
        withdrawLoad();
        if (m_file) {
            m_file.reset();
            Q_EMIT stateChanged();
        }
        return;
    }
    if (!m_loaded) {
        if (!m_delayed) {
            soon ? startLoadSoon() : startLoad();
        } else if (!m_timer->isActive()) {
            m_timer->startOnce(std::chrono::milliseconds(delayMs), [this] {
                if (!m_loading && m_cover && m_active)
                    startLoad();
            });
        }
        return;
    }
    if (!m_lastLoaded || m_lastLoaded->itemId != m_cover->itemId)
        soon ? startLoadSoon() : startLoad();
}

void CoverImageController::startLoadSoon()
{
    if (m_startQueued)
        return;
    m_startQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_startQueued = false;
            if (m_loading || !m_cover || !m_active)
                return;
            if (!m_loaded || !m_lastLoaded || m_lastLoaded->itemId != m_cover->itemId)
                startLoad();
        },
        Qt::QueuedConnection);
}

void CoverImageController::startLoad()
{
    const bool wasLoading = loading();
    // In turn with the other cover views; the item is the one given when the turn comes.
    CoverLoadQueue::shared().ask(this, [this] {
        if (m_loading || !m_cover || !m_active)
            return false;
        runDetached(std::shared_ptr<void>(), load());
        return true;
    });
    if (loading() != wasLoading)
        Q_EMIT stateChanged();
}

void CoverImageController::withdrawLoad()
{
    if (!CoverLoadQueue::shared().isWaiting(this))
        return;
    CoverLoadQueue::shared().withdraw(this);
    Q_EMIT stateChanged();
}

void CoverImageController::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    if (!active) {
        // Handed back as new: no picture, no waiting load, and the answer of a running load
        // is dropped (it is for the item before).
        m_timer->stop();
        ++m_generation;
        CoverLoadQueue::shared().withdraw(this);
        m_lastLoaded.reset();
        m_file.reset();
        m_loaded = false;
    }
    Q_EMIT coverChanged();
    Q_EMIT stateChanged();
    if (active)
        refresh(true);
}

QCoro::Task<void> CoverImageController::load()
{
    const QPointer<CoverImageController> self(this);
    const CoverArtRef ref = *m_cover;
    const int generation = m_generation;
    m_loaded = true;
    m_loading = true;
    Q_EMIT stateChanged();
    std::optional<QString> file;
    bool failed = false;
    try {
        file = co_await m_loader(ref);
    } catch (...) {
        failed = true;
        // Console only: a missing cover is nothing to tell the user or the log about.
        qDebug().noquote() << u"加载封面失败："_qs + errorText(std::current_exception());
    }
    if (!self)
        co_return;
    CoverLoadQueue::shared().finished(this);
    if (generation != m_generation) {
        // The view was handed back during the load: the answer is for the item before.
        m_loading = false;
        Q_EMIT stateChanged();
        refresh(false);
        co_return;
    }
    if (m_cover && m_cover->itemId == ref.itemId && *m_cover != ref) {
        // The same item's fields came in during the load: its answer was for an incomplete
        // item (another song's cover art, say). Ask again, with the fields now given.
        m_loading = false;
        startLoad();
        co_return;
    }
    m_lastLoaded = ref;
    // A failure shows the placeholder: the previous picture belongs to another item.
    m_file = failed ? std::nullopt : file;
    m_loading = false;
    Q_EMIT stateChanged();
    Q_EMIT coverLoaded(m_file.value_or(QString()));
    // What was given during the load is all in: it is taken up at once.
    refresh(false);
}
