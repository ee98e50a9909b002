/*
 * Turns DLNA operations into byte messages for the native library and decodes the replies. A
 * message starts with the call number, followed where needed by a handle id and the arguments; the
 * fields are written and read purely by position, so their order and width must match on both
 * sides. Creating the control and reading a renderer's texts happen at once on the calling thread,
 * while the other operations are coroutines that resume with the reply. Events come the other way,
 * through a port that subscribe opens and the returned subscription object closes.
 */
#include "playback/dlna/dlna_control.h"

#include "playback/native/native_abi.h"

#include <stdexcept>

namespace {
using NativeAbi::Call;

// Keeps absent and empty apart: nullopt stays nullopt, while an empty QString becomes an engaged
// empty string. toQt does the same for the way back.
std::optional<std::string> toStd(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    return text->toStdString();
}

std::optional<QString> toQt(const std::optional<std::string> &text)
{
    if (!text)
        return std::nullopt;
    return QString::fromStdString(*text);
}

RsPlaybackState stateFrom(std::int32_t value)
{
    // The value of transitioning is the upper bound, so a state numbered above it is refused until
    // this check is widened. For example, -1 throws here instead of becoming an enum value that no
    // switch expects.
    if (value < 0 || value > static_cast<std::int32_t>(RsPlaybackState::transitioning))
        throw std::runtime_error("unknown playback state");
    return static_cast<RsPlaybackState>(value);
}

NativeAbi::Writer request(Call call)
{
    NativeAbi::Writer out;
    out.putInt32(static_cast<std::int32_t>(call));
    return out;
}

NativeAbi::Writer request(Call call, const DlnaRenderer &renderer)
{
    NativeAbi::Writer out = request(call);
    // The id comes straight after the call number; callers append further arguments behind it, so
    // nothing may be written in between.
    out.putUInt64(renderer.id());
    return out;
}

// Owns one open port: the port closes when the last shared_ptr to this object goes, and its number
// must not be closed elsewhere.
class NativeSubscription final : public DlnaSubscription
{
public:
    explicit NativeSubscription(std::int64_t port)
        : m_port(port)
    {
    }
    ~NativeSubscription() override { NativeLibrary::closePort(m_port); }

private:
    std::int64_t m_port;
};

class NativeDlnaControl final : public DlnaControl
{
public:
    NativeDlnaControl()
    {
        // Made on the caller's thread: the library's own thread starts from here.
        const auto bytes = NativeLibrary::callNow(request(Call::createDlna).bytes());
        // The reader gets a pointer and a size, so the reply is held in a local for as long as it
        // is read.
        NativeAbi::Reader in(bytes.data(), bytes.size());
        m_dlna = NativeLibrary::Handle::adopt(NativeLibrary::HandleKind::dlna, in.getUInt64());
    }

    QCoro::Task<QList<QPair<QString, DlnaRenderer>>> search(int seconds) override
    {
        NativeAbi::Writer out = request(Call::searchRenderers);
        // The search is the one call that names the control itself; the calls on a renderer send
        // that renderer's own id instead.
        out.putUInt64(m_dlna.id());
        out.putInt32(seconds);
        const auto bytes = co_await NativeLibrary::call(out.bytes());
        NativeAbi::Reader in(bytes.data(), bytes.size());
        // The reply is a count followed by that many pairs of key text and renderer id. A count of
        // zero gives an empty list.
        const std::int32_t count = in.getInt32();
        QList<QPair<QString, DlnaRenderer>> result;
        for (std::int32_t i = 0; i < count; ++i) {
            // Read into a local first because each read moves the reader on: the id can only be
            // taken after the key.
            const QString key = QString::fromStdString(in.getText());
            result.append({key,
                NativeLibrary::Handle::adopt(NativeLibrary::HandleKind::render, in.getUInt64())});
        }
        co_return result;
    }

    // The renderer is taken by value so that the coroutine frame holds its own handle while the
    // call is suspended; a reference could dangle by the time it resumes.
    QCoro::Task<std::optional<DlnaMediaInfo>> mediaInfo(DlnaRenderer renderer) override
    {
        // The temporary writer lives until the whole expression ends, and that includes the
        // suspension, so its bytes outlast the call.
        const auto bytes = co_await NativeLibrary::call(request(Call::mediaInfo, renderer).bytes());
        NativeAbi::Reader in(bytes.data(), bytes.size());
        // A leading flag tells whether media follows; when it is false nothing more is read.
        if (!in.getBool())
            co_return std::nullopt;
        const NativeAbi::MediaInfo media = in.getMediaInfo();
        co_return DlnaMediaInfo{toQt(media.id), QString::fromStdString(media.url),
            QString::fromStdString(media.title), toQt(media.artist), toQt(media.album),
            toQt(media.coverUrl), static_cast<RsMediaType>(media.type)};
    }

    QCoro::Task<RsPlaybackState> playbackState(DlnaRenderer renderer) override
    {
        const auto bytes
            = co_await NativeLibrary::call(request(Call::playbackState, renderer).bytes());
        NativeAbi::Reader in(bytes.data(), bytes.size());
        co_return stateFrom(in.getInt32());
    }

    QString rendererText(const DlnaRenderer &renderer) override
    {
        return textNow(Call::rendererText, renderer);
    }

    QString rendererName(const DlnaRenderer &renderer) override
    {
        return textNow(Call::rendererName, renderer);
    }

    QCoro::Task<void> pause(DlnaRenderer renderer) override
    {
        co_await NativeLibrary::call(request(Call::pause, renderer).bytes());
    }

    QCoro::Task<void> play(DlnaRenderer renderer) override
    {
        co_await NativeLibrary::call(request(Call::play, renderer).bytes());
    }

    QCoro::Task<DlnaPosition> position(DlnaRenderer renderer) override
    {
        const auto bytes = co_await NativeLibrary::call(request(Call::position, renderer).bytes());
        NativeAbi::Reader in(bytes.data(), bytes.size());
        DlnaPosition position;
        // Duration comes first in the reply. Both values are unsigned 64-bit, so swapping these
        // two lines would still compile and quietly exchange them.
        position.duration = in.getUInt64();
        position.position = in.getUInt64();
        co_return position;
    }

    QCoro::Task<void> renewSubscription(DlnaRenderer renderer) override
    {
        co_await NativeLibrary::call(request(Call::renewSubscription, renderer).bytes());
    }

    QCoro::Task<void> seek(DlnaRenderer renderer, qint64 seconds) override
    {
        NativeAbi::Writer out = request(Call::seek, renderer);
        out.putInt64(seconds);
        co_await NativeLibrary::call(out.bytes());
    }

    QCoro::Task<void> loadMedia(DlnaRenderer renderer, DlnaMediaInfo media) override
    {
        NativeAbi::Writer out = request(Call::loadMedia, renderer);
        // The reverse of the conversion in mediaInfo: id, artist, album and cover may be absent,
        // while url and title are sent even when empty.
        out.putMediaInfo(NativeAbi::MediaInfo{toStd(media.id), media.url.toStdString(),
            media.title.toStdString(), toStd(media.artist), toStd(media.album),
            toStd(media.coverUrl), static_cast<NativeAbi::MediaType>(media.mediaType)});
        co_await NativeLibrary::call(out.bytes());
    }

    QCoro::Task<void> setVolume(DlnaRenderer renderer, float volume) override
    {
        NativeAbi::Writer out = request(Call::setVolume, renderer);
        out.putFloat(volume);
        co_await NativeLibrary::call(out.bytes());
    }

    QCoro::Task<std::shared_ptr<DlnaSubscription>> subscribe(
        DlnaRenderer renderer, Listener listener) override
    {
        // The port has to exist before the request is written, as its number is part of the
        // message. The listener moves into the callback and so lives as long as the callback does.
        const std::int64_t port
            = NativeLibrary::openPort([listener = std::move(listener)](NativeAbi::Reader &in) {
                  DlnaRendererEvent event;
                  event.mediaId = toQt(in.getOptionalText());
                  // An unknown state throws here, before the listener has seen anything of the
                  // event.
                  event.state = stateFrom(in.getInt32());
                  listener(event);
              });
        // From here on the port has an owner, so an exception from the co_await below unwinds
        // through its destructor.
        auto subscription = std::make_shared<NativeSubscription>(port);
        NativeAbi::Writer out = request(Call::subscribe, renderer);
        out.putInt64(port);
        co_await NativeLibrary::call(out.bytes()); // a failure closes the port again
        co_return subscription;
    }

    QCoro::Task<void> unsubscribe(DlnaRenderer renderer) override
    {
        // This only sends the request; the port stays open until the subscription object is
        // destroyed.
        co_await NativeLibrary::call(request(Call::unsubscribe, renderer).bytes());
    }

private:
    QString textNow(Call call, const DlnaRenderer &renderer)
    {
        const auto bytes = NativeLibrary::callNow(request(call, renderer).bytes());
        NativeAbi::Reader in(bytes.data(), bytes.size());
        return QString::fromStdString(in.getText());
    }

    NativeLibrary::Handle m_dlna;
};
} // namespace

std::unique_ptr<DlnaControl> createNativeDlnaControl()
{
    // The constructor waits for the native object to be made, so its failure reaches the caller as
    // an exception.
    return std::make_unique<NativeDlnaControl>();
}
