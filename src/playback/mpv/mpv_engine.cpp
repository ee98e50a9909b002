/*
 * Runs one libmpv instance and turns its events into Qt signals. The constructor sets options,
 * initializes the handle and observes a fixed table of properties; after that a wakeup from libmpv
 * posts a queued drain, which empties the event queue and routes property changes to cached values
 * and signals. Setters and commands go straight to the handle and return mpv's code. The pause
 * state is announced from both setters and events, so the state announced last is kept to avoid
 * repeats. If creation or initialization fails, the handle is null and calls answer with an error,
 * an empty value or the cached state.
 */
#include "playback/mpv/mpv_engine.h"

#include <mpv/client.h>

#include <QMetaObject>

#include <clocale>

namespace {

// One reply id per observed property.
enum PropertyId : quint64 {
    // Starting at 1 keeps 0 free, the reply_userdata of events that belong to no request.
    idPause = 1,
    idTimePos,
    idDuration,
    idSpeed,
    idCacheTime,
    idPlaylistPos,
    idEofReached,
    idSeekable,
    idVolume,
    idAudioDevice,
    idAudioDeviceList,
};

struct Observed
{
    PropertyId id;
    const char *name;
    mpv_format format;
};

// The format decides what the event's data points to, so it must agree with how
// handlePropertyChange() reads that id. A DOUBLE entry read there as text would come out empty.
constexpr Observed kObserved[] = {
    {idPause, "pause", MPV_FORMAT_FLAG},
    {idTimePos, "time-pos", MPV_FORMAT_DOUBLE},
    {idDuration, "duration", MPV_FORMAT_DOUBLE},
    {idSpeed, "speed", MPV_FORMAT_DOUBLE},
    {idCacheTime, "demuxer-cache-time", MPV_FORMAT_DOUBLE},
    {idPlaylistPos, "playlist-pos", MPV_FORMAT_INT64},
    {idEofReached, "eof-reached", MPV_FORMAT_FLAG},
    {idSeekable, "seekable", MPV_FORMAT_FLAG},
    {idVolume, "volume", MPV_FORMAT_DOUBLE},
    {idAudioDevice, "audio-device", MPV_FORMAT_STRING},
    {idAudioDeviceList, "audio-device-list", MPV_FORMAT_STRING},
};

MpvEngine::EndReason endReason(int reason)
{
    switch (reason) {
    case MPV_END_FILE_REASON_EOF:
        return MpvEngine::EndReason::eof;
    case MPV_END_FILE_REASON_QUIT:
        return MpvEngine::EndReason::quit;
    case MPV_END_FILE_REASON_ERROR:
        return MpvEngine::EndReason::error;
    case MPV_END_FILE_REASON_REDIRECT:
        return MpvEngine::EndReason::redirect;
    // Takes in a plain stop and whatever reason has no case above.
    default:
        return MpvEngine::EndReason::stop;
    }
}

} // namespace

MpvEngine::MpvEngine(const Options &options, QObject *parent)
    : QObject(parent)
{
    // libmpv refuses to start under a locale whose decimal point is not ".".
    std::setlocale(LC_NUMERIC, "C");
    m_handle = mpv_create();
    if (!m_handle)
        return;
    // Options belong between mpv_create() and mpv_initialize(). The caller's come after these two,
    // so an entry named "pause" or "idle" overrides them.
    mpv_set_option_string(m_handle, "idle", "yes");
    mpv_set_option_string(m_handle, "pause", "yes");
    for (const auto &[name, value] : options)
        mpv_set_option_string(m_handle, name.constData(), value.constData());
    if (mpv_initialize(m_handle) < 0) {
        // A handle that failed to initialize still has to be destroyed; the null left behind is
        // what isValid() and the guards test.
        mpv_terminate_destroy(m_handle);
        m_handle = nullptr;
        return;
    }
    for (const Observed &o : kObserved)
        mpv_observe_property(m_handle, o.id, o.name, o.format);
    mpv_request_log_messages(m_handle, "error");
    mpv_set_wakeup_callback(m_handle, &MpvEngine::wakeup, this);
}

MpvEngine::~MpvEngine()
{
    if (!m_handle)
        return;
    // Detached first, so that no mpv thread posts to this object while the core shuts down.
    mpv_set_wakeup_callback(m_handle, nullptr, nullptr);
    mpv_terminate_destroy(m_handle);
}

void MpvEngine::wakeup(void *self)
{
    // On an mpv thread: no mpv call here, only a queued call to the owner's thread.
    auto *engine = static_cast<MpvEngine *>(self);
    // exchange() returns the earlier value, so ten wakeups before the event loop runs post one
    // drain().
    if (!engine->m_wakeupPending.exchange(true))
        QMetaObject::invokeMethod(engine, &MpvEngine::drain, Qt::QueuedConnection);
}

void MpvEngine::drain()
{
    // Cleared before the queue is read, so a wakeup during the loop posts another drain(). Cleared
    // afterwards, an event arriving just after the last empty wait could stay unread.
    m_wakeupPending = false;
    if (!m_handle)
        return;
    for (;;) {
        // A timeout of 0 makes this a poll. The event's data is valid only until the next
        // mpv_wait_event(), so texts are copied into QStrings before they are emitted.
        mpv_event *event = mpv_wait_event(m_handle, 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        switch (event->event_id) {
        case MPV_EVENT_PROPERTY_CHANGE: {
            auto *p = static_cast<mpv_event_property *>(event->data);
            handlePropertyChange(event->reply_userdata, p->format, p->data);
            break;
        }
        case MPV_EVENT_FILE_LOADED:
            Q_EMIT fileLoaded();
            break;
        case MPV_EVENT_PLAYBACK_RESTART:
            Q_EMIT playbackRestarted();
            break;
        case MPV_EVENT_END_FILE: {
            auto *end = static_cast<mpv_event_end_file *>(event->data);
            const EndReason reason = endReason(end->reason);
            Q_EMIT endFile(reason, end->playlist_entry_id,
                reason == EndReason::error ? errorText(end->error) : QString());
            break;
        }
        case MPV_EVENT_LOG_MESSAGE: {
            auto *msg = static_cast<mpv_event_log_message *>(event->data);
            Q_EMIT logMessage(QString::fromUtf8(msg->level), QString::fromUtf8(msg->prefix),
                QString::fromUtf8(msg->text).trimmed());
            break;
        }
        default:
            break;
        }
    }
}

void MpvEngine::handlePropertyChange(quint64 id, int format, void *data)
{
    // An unavailable property arrives as MPV_FORMAT_NONE; then number is 0, flag is false and text
    // is empty.
    const bool has = data && format != MPV_FORMAT_NONE;
    const double number = has && format == MPV_FORMAT_DOUBLE ? *static_cast<double *>(data) : 0;
    const bool flag = has && format == MPV_FORMAT_FLAG && *static_cast<int *>(data) != 0;
    const QString text = has && format == MPV_FORMAT_STRING
        ? QString::fromUtf8(*static_cast<char **>(data))
        : QString();
    switch (static_cast<PropertyId>(id)) {
    case idPause:
        // The event may be older than a pause set since: the engine's value now counts.
        if (has)
            announcePaused(paused());
        break;
    case idTimePos:
        if (has) {
            m_position = number;
            Q_EMIT positionChanged(number);
        }
        break;
    case idDuration:
        // Without a value the cache falls back to 0 and no signal goes out, whereas time-pos keeps
        // its last value.
        m_duration = number;
        if (has)
            Q_EMIT durationChanged(number);
        break;
    case idSpeed:
        if (has) {
            m_speed = number;
            Q_EMIT speedChanged(number);
        }
        break;
    case idCacheTime:
        m_cacheTime = number;
        if (has)
            Q_EMIT cacheTimeChanged(number);
        break;
    case idPlaylistPos:
        // An unavailable position is announced as -1.
        Q_EMIT playlistPosChanged(has ? *static_cast<int64_t *>(data) : -1);
        break;
    case idEofReached:
        Q_EMIT eofReachedChanged(flag);
        break;
    case idSeekable:
        m_seekable = flag;
        Q_EMIT seekableChanged(flag);
        break;
    case idVolume:
        if (has) {
            m_volume = number;
            Q_EMIT volumeChanged(number);
        }
        break;
    case idAudioDevice:
        if (has)
            Q_EMIT audioDeviceChanged(text);
        break;
    case idAudioDeviceList:
        if (has)
            Q_EMIT audioDevicesChanged(text);
        break;
    }
}

void MpvEngine::announcePaused(bool paused)
{
    // After setFlag("pause", false) has announced false, the event that follows finds the same
    // state here and emits nothing.
    if (paused != m_paused) {
        m_paused = paused;
        Q_EMIT pausedChanged(m_paused);
    }
}

int MpvEngine::setProperty(const char *name, const QString &value)
{
    if (!m_handle)
        return MPV_ERROR_UNINITIALIZED;
    const int result = mpv_set_property_string(m_handle, name, value.toUtf8().constData());
    // The text is mpv's own notation, such as "yes" or "no", so the resulting state is read back
    // instead of parsed.
    if (result >= 0 && qstrcmp(name, "pause") == 0)
        announcePaused(paused());
    return result;
}

int MpvEngine::setFlag(const char *name, bool value)
{
    if (!m_handle)
        return MPV_ERROR_UNINITIALIZED;
    // MPV_FORMAT_FLAG points to an int, so the address of a bool must not be passed.
    int flag = value ? 1 : 0;
    const int result = mpv_set_property(m_handle, name, MPV_FORMAT_FLAG, &flag);
    // Announced as it is set: the engine reports a change only when it gets to it, and not
    // at all when the value is set back before then, while a reader of paused() saw it.
    if (result >= 0 && qstrcmp(name, "pause") == 0)
        announcePaused(value);
    return result;
}

int MpvEngine::setDouble(const char *name, double value)
{
    if (!m_handle)
        return MPV_ERROR_UNINITIALIZED;
    return mpv_set_property(m_handle, name, MPV_FORMAT_DOUBLE, &value);
}

std::optional<QString> MpvEngine::property(const char *name) const
{
    if (!m_handle)
        return std::nullopt;
    char *value = mpv_get_property_string(m_handle, name);
    if (!value)
        return std::nullopt;
    QString result = QString::fromUtf8(value);
    // mpv allocated the string, so it goes back through mpv_free() once it is copied.
    mpv_free(value);
    return result;
}

bool MpvEngine::paused() const
{
    int flag = 1;
    // Asks mpv, whose state may be ahead of the queued events; m_paused serves when there is no
    // handle or the read fails.
    if (!m_handle || mpv_get_property(m_handle, "pause", MPV_FORMAT_FLAG, &flag) < 0)
        return m_paused;
    return flag != 0;
}

std::optional<qint64> MpvEngine::intProperty(const char *name) const
{
    if (!m_handle)
        return std::nullopt;
    int64_t value = 0;
    if (mpv_get_property(m_handle, name, MPV_FORMAT_INT64, &value) < 0)
        return std::nullopt;
    return value;
}

int MpvEngine::command(const QStringList &args)
{
    if (!m_handle)
        return MPV_ERROR_UNINITIALIZED;
    // utf8 owns the bytes and argv only points into them, so utf8 is filled before the first
    // pointer is taken and must outlive mpv_command(). The closing null ends the argument list.
    QList<QByteArray> utf8;
    for (const QString &arg : args)
        utf8 << arg.toUtf8();
    QList<const char *> argv;
    for (const QByteArray &arg : utf8)
        argv << arg.constData();
    argv << nullptr;
    return mpv_command(m_handle, argv.data());
}

QString MpvEngine::errorText(int code)
{
    return QString::fromUtf8(mpv_error_string(code));
}

bool MpvEngine::isAudioOutputFailure(const QString &error)
{
    // endFile carries the text and not the code, so the same text is built again and compared.
    return error == errorText(MPV_ERROR_AO_INIT_FAILED);
}
