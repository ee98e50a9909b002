/*
 * Publishes the audio handler's state on D-Bus and turns bus calls back into handler commands.
 * When the handler reports a change, onChanged builds both property maps again, compares them with
 * the copies kept from the last change and sends only the differences. Property reads do not use
 * those copies: the adaptors ask for freshly built maps. In the other direction an adaptor slot
 * calls the service or the handler, and the command goes through runCommand. No property change is
 * sent until exportOn has stored the bus.
 */
#include "shell/mpris_service.h"

#include "core/log/app_logger.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>

namespace {

const QString kTag = QStringLiteral("MPRIS");

// MPRIS counts time in microseconds, the handler in milliseconds: 1500 ms becomes 1500000.
qlonglong toMicroseconds(std::chrono::milliseconds value)
{
    return qlonglong(value.count()) * 1000;
}

// The CanGoNext and CanGoPrevious flags and the commands next() and previous() share this test, so
// a flag and its command agree.
bool hasControl(const AudioHandler &handler, MediaControl control)
{
    return handler.playbackState().controls.contains(control);
}

} // namespace

MprisService::MprisService(AudioHandler &handler, std::function<void()> raise, QObject *parent)
    : QObject(parent)
    , m_handler(handler)
    , m_raise(std::move(raise))
{
    // QtDBus finds adaptors among the children of the object it exports, so they have to exist
    // before exportOn runs. As children they are also deleted with the service.
    new MprisRootAdaptor(this);
    new MprisPlayerAdaptor(this);
    new TonvalePlayerAdaptor(this);
    // The starting copies, taken before the signal is connected: the first onChanged then reports
    // only what differs from this moment.
    m_player = playerProperties();
    m_tonvale = tonvaleProperties();
    connect(&m_handler, &AudioHandler::changed, this, &MprisService::onChanged);
    // A jump in position changes none of the compared properties, so it travels as a signal of its
    // own.
    connect(&m_handler, &AudioHandler::seeked, this,
        [this](std::chrono::milliseconds position) { Q_EMIT seeked(toMicroseconds(position)); });
}

// exportOn sets m_bus only after full success, so a service that was never exported, or whose
// export failed, has nothing to take back here.
MprisService::~MprisService()
{
    if (!m_bus)
        return;
    m_bus->unregisterObject(QString::fromLatin1(objectPath));
    if (!m_busName.isEmpty())
        m_bus->unregisterService(m_busName);
}

// The object goes up before the name, so a client that reacts to the name appearing already finds
// the object behind it.
bool MprisService::exportOn(QDBusConnection bus)
{
    if (!bus.isConnected()) {
        logWarning(kTag,
            QStringLiteral("no D-Bus session bus, system media controls are off: ")
                + bus.lastError().message());
        return false;
    }
    if (!bus.registerObject(
            QString::fromLatin1(objectPath), this, QDBusConnection::ExportAdaptors)) {
        logWarning(
            kTag, QStringLiteral("system media controls are off: ") + bus.lastError().message());
        return false;
    }
    // A second running Tonvale (another user session on the same bus, a test copy) keeps its
    // name; this one takes the instance name the MPRIS specification reserves for that case.
    QString name = QString::fromLatin1(serviceName);
    // With process id 4242 the second attempt asks for
    // "org.mpris.MediaPlayer2.tonvale.instance4242".
    if (!bus.registerService(name)) {
        name += QStringLiteral(".instance") + QString::number(QCoreApplication::applicationPid());
        if (!bus.registerService(name)) {
            logWarning(kTag,
                QStringLiteral("system media controls are off: ") + bus.lastError().message());
            // Without a name the object must not stay on the bus: the destructor would not remove
            // it, as m_bus is still empty.
            bus.unregisterObject(QString::fromLatin1(objectPath));
            return false;
        }
    }
    m_bus = bus;
    m_busName = name;
    logInfo(kTag, QStringLiteral("system media controls on ") + name);
    return true;
}

// The same id gives the same path each time, which setPosition relies on when it compares a
// client's track with the current one. The id "a-1" ends up as ".../track/612d31".
QDBusObjectPath MprisService::trackIdOf(const std::optional<MediaItem> &item)
{
    // An empty id would leave a path ending in a slash, which D-Bus does not allow.
    if (!item || item->id.isEmpty())
        return QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));
    // Store ids hold characters an object path may not: the path carries them in hex.
    return QDBusObjectPath(QStringLiteral("/cn/plovik/tonvale/track/")
        + QString::fromLatin1(item->id.toUtf8().toHex()));
}

// The track id is present even without a song; a detail that is unknown is left out instead of
// being sent empty.
QVariantMap MprisService::metadataOf(const std::optional<MediaItem> &item)
{
    QVariantMap map;
    map.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(trackIdOf(item)));
    if (!item)
        return map;
    map.insert(QStringLiteral("xesam:title"), item->title);
    // MPRIS wants a list of artists: "A/B" becomes two entries, and "A//B" gives the same two
    // because empty parts are skipped.
    const QStringList artists = item->artist.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!artists.isEmpty())
        map.insert(QStringLiteral("xesam:artist"), artists);
    if (item->album && !item->album->isEmpty())
        map.insert(QStringLiteral("xesam:album"), *item->album);
    if (item->duration.count() > 0)
        map.insert(QStringLiteral("mpris:length"), toMicroseconds(item->duration));
    if (item->artUri && item->artUri->isLocalFile())
        map.insert(QStringLiteral("mpris:artUrl"), item->artUri->toString(QUrl::FullyEncoded));
    return map;
}

// Shuffle wins over repeat: repeat all together with shuffle gives "None", and the Shuffle
// property tells the rest.
QString MprisService::loopStatusOf(MediaRepeatMode repeat, MediaShuffleMode shuffle)
{
    if (shuffle == MediaShuffleMode::all)
        return QStringLiteral("None");
    switch (repeat) {
    case MediaRepeatMode::one:
        return QStringLiteral("Track");
    case MediaRepeatMode::all:
        return QStringLiteral("Playlist");
    case MediaRepeatMode::none:
        break;
    }
    return QStringLiteral("None");
}

QVariantMap MprisService::playerProperties() const
{
    const MediaPlaybackState &state = m_handler.playbackState();
    const std::optional<MediaItem> &item = m_handler.mediaItem();
    QVariantMap map;
    // Both a ready state and an item are needed to leave "Stopped", so a track that is still
    // loading reads "Stopped" even while state.playing is true.
    QString status = QStringLiteral("Stopped");
    if (state.processingState == MediaProcessingState::ready && item)
        status = state.playing ? QStringLiteral("Playing") : QStringLiteral("Paused");
    map.insert(QStringLiteral("PlaybackStatus"), status);
    map.insert(QStringLiteral("LoopStatus"), loopStatusOf(state.repeatMode, state.shuffleMode));
    map.insert(QStringLiteral("Rate"), state.speed);
    map.insert(QStringLiteral("Shuffle"), state.shuffleMode == MediaShuffleMode::all);
    map.insert(QStringLiteral("Metadata"), metadataOf(item));
    map.insert(QStringLiteral("Volume"), m_handler.volume());
    // Long audio puts seeking where the skips are: the same keys step through the track.
    map.insert(QStringLiteral("CanGoNext"),
        hasControl(m_handler, MediaControl::skipToNext)
            || hasControl(m_handler, MediaControl::fastForward));
    map.insert(QStringLiteral("CanGoPrevious"),
        hasControl(m_handler, MediaControl::skipToPrevious)
            || hasControl(m_handler, MediaControl::rewind));
    // An empty control list switches off playing, pausing and seeking together.
    map.insert(QStringLiteral("CanPlay"), !state.controls.isEmpty());
    map.insert(QStringLiteral("CanPause"), !state.controls.isEmpty());
    map.insert(QStringLiteral("CanSeek"), item.has_value() && !state.controls.isEmpty());
    return map;
}

// Both keys are present whatever the item holds: a missing extra converts to false or to an empty
// string.
QVariantMap MprisService::tonvaleProperties() const
{
    const std::optional<MediaItem> &item = m_handler.mediaItem();
    QVariantMap map;
    map.insert(
        QStringLiteral("Starred"), item && item->extras.value(QStringLiteral("starred")).toBool());
    map.insert(QStringLiteral("CurrentLyrics"),
        item ? item->extras.value(QStringLiteral("current_lyrics")).toString() : QString());
    return map;
}

// The copies are replaced even while there is no bus, so the first signal after an export holds
// only what changed since the last call.
void MprisService::onChanged()
{
    const QVariantMap player = playerProperties();
    const QVariantMap tonvale = tonvaleProperties();
    sendChanges(QString::fromLatin1(playerInterface), m_player, player);
    sendChanges(QString::fromLatin1(tonvaleInterface), m_tonvale, tonvale);
    m_player = player;
    m_tonvale = tonvale;
}

// Walking `now` alone is enough because both property builders fill in the same keys each time; a
// key that disappeared would go unnoticed. Metadata counts as one value, so a new title sends the
// whole map.
void MprisService::sendChanges(
    const QString &interface, const QVariantMap &before, const QVariantMap &now)
{
    QVariantMap changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        if (before.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    }
    if (changed.isEmpty() || !m_bus)
        return;
    // QtDBus sends no PropertiesChanged of its own.
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(objectPath),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
    // The last argument lists properties a client would have to read again; it stays empty since
    // the new values are sent along.
    signal << interface << changed << QStringList();
    m_bus->send(signal);
}

void MprisService::raise()
{
    if (m_raise)
        m_raise();
}

// The handler has a single play mode for repeat and shuffle, so writing "Track" or "Playlist" also
// ends shuffle. "None" leaves shuffle alone, where loopStatusOf reports "None" already, and
// otherwise selects PlayMode::all. Other texts are ignored.
void MprisService::setLoopStatus(const QString &status)
{
    const PlayMode mode = m_handler.playMode();
    if (status == QLatin1String("Track"))
        m_handler.runCommand(m_handler.setPlayMode(PlayMode::one));
    else if (status == QLatin1String("Playlist"))
        m_handler.runCommand(m_handler.setPlayMode(PlayMode::all));
    else if (status == QLatin1String("None") && mode != PlayMode::shuffle)
        m_handler.runCommand(m_handler.setPlayMode(PlayMode::all));
}

// Switching shuffle off matters only while it is on; otherwise a client writing false would turn
// repeat-one into PlayMode::all.
void MprisService::setShuffle(bool shuffle)
{
    if (shuffle)
        m_handler.runCommand(m_handler.setPlayMode(PlayMode::shuffle));
    else if (m_handler.playMode() == PlayMode::shuffle)
        m_handler.runCommand(m_handler.setPlayMode(PlayMode::all));
}

void MprisService::setRate(double rate)
{
    // A rate of 0 means pause to MPRIS clients.
    if (rate <= 0.0) {
        m_handler.runCommand(m_handler.pause());
        return;
    }
    // Uses the limits that MinimumRate and MaximumRate publish: 0.1 becomes 0.25 and 8 becomes 4.
    m_handler.runCommand(m_handler.setSpeed(std::clamp(rate, minimumRate, maximumRate)));
}

// A real skip is preferred over seeking forward; with neither control offered the call does
// nothing.
void MprisService::next()
{
    if (hasControl(m_handler, MediaControl::skipToNext))
        m_handler.runCommand(m_handler.skipToNext());
    else if (hasControl(m_handler, MediaControl::fastForward))
        m_handler.runCommand(m_handler.fastForward());
}

void MprisService::previous()
{
    if (hasControl(m_handler, MediaControl::skipToPrevious))
        m_handler.runCommand(m_handler.skipToPrevious());
    else if (hasControl(m_handler, MediaControl::rewind))
        m_handler.runCommand(m_handler.rewind());
}

// At 10000 ms an offset of -15000000 gives a target of -5000, which the last line raises to 0.
// With a duration of 0 the end is not checked.
void MprisService::seekBy(qlonglong offsetUs)
{
    const std::optional<MediaItem> &item = m_handler.mediaItem();
    if (!item)
        return;
    const qint64 target = m_handler.currentPosition().count() + offsetUs / 1000;
    // Past the end goes on to the next track, as MPRIS asks.
    if (item->duration.count() > 0 && target > item->duration.count()) {
        next();
        return;
    }
    m_handler.runCommand(m_handler.seek(std::chrono::milliseconds(std::max<qint64>(target, 0))));
}

void MprisService::setPosition(const QDBusObjectPath &trackId, qlonglong positionUs)
{
    const std::optional<MediaItem> &item = m_handler.mediaItem();
    // A request for a track that is no longer current, or outside the track, is ignored.
    if (!item || trackId != trackIdOf(item) || positionUs < 0)
        return;
    // Compares whole milliseconds: in a track of 200000 ms the position 200000500 still counts as
    // 200000 and is accepted. A duration of 0 sets no upper limit.
    if (item->duration.count() > 0 && positionUs / 1000 > item->duration.count())
        return;
    m_handler.runCommand(m_handler.seek(std::chrono::milliseconds(positionUs / 1000)));
}

MprisRootAdaptor::MprisRootAdaptor(MprisService *service)
    : QDBusAbstractAdaptor(service)
    , m_service(service)
{
}

void MprisRootAdaptor::Raise()
{
    m_service->raise();
}

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisService *service)
    : QDBusAbstractAdaptor(service)
    , m_service(service)
{
    // Clients see the signals of the adaptor, so the service's signal is passed on to the one with
    // the MPRIS name.
    connect(service, &MprisService::seeked, this, &MprisPlayerAdaptor::Seeked);
}

// Computed at each read and never part of PropertiesChanged, as it moves all the time during
// playback; clients are told of jumps through Seeked.
qlonglong MprisPlayerAdaptor::position() const
{
    return toMicroseconds(m_service->handler().currentPosition());
}

void MprisPlayerAdaptor::Pause()
{
    AudioHandler &handler = m_service->handler();
    handler.runCommand(handler.pause());
}

// The choice between playing and pausing is left to the handler's click(); the state is not looked
// at here.
void MprisPlayerAdaptor::PlayPause()
{
    AudioHandler &handler = m_service->handler();
    handler.runCommand(handler.click());
}

void MprisPlayerAdaptor::Stop()
{
    AudioHandler &handler = m_service->handler();
    handler.runCommand(handler.stop());
}

void MprisPlayerAdaptor::Play()
{
    AudioHandler &handler = m_service->handler();
    handler.runCommand(handler.play());
}

TonvalePlayerAdaptor::TonvalePlayerAdaptor(MprisService *service)
    : QDBusAbstractAdaptor(service)
    , m_service(service)
{
}

// Sends nothing itself: a new Starred value goes out through onChanged once the handler reports
// the change.
void TonvalePlayerAdaptor::ToggleStarred()
{
    AudioHandler &handler = m_service->handler();
    handler.runCommand(handler.toggleStarred());
}
