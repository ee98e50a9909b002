/*
 * Finds UPnP media renderers and controls them through GUPnP for callers that hold only numeric
 * handles. A public call looks its handle up under a mutex, posts work to the one GLib thread that
 * touches the GUPnP objects, and blocks on a Reply until an answer, a failure or the time limit;
 * failures come back as exceptions. Renderer events go the other way, from that thread through the
 * LastChange parser to the stream sink. A handle from createDlna() is needed to search, and a
 * search gives the renderer handles that the other calls take.
 */
#include "playback/native/dlna_control_point.h"

#include <libgupnp-av/gupnp-av.h>
#include <libgupnp/gupnp.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {
using NativeAbi::MediaInfo;
using NativeAbi::PlaybackState;

constexpr const char *kRendererType = "urn:schemas-upnp-org:device:MediaRenderer:1";
constexpr const char *kTransportType = "urn:schemas-upnp-org:service:AVTransport:1";
constexpr const char *kRenderingType = "urn:schemas-upnp-org:service:RenderingControl:1";
// A renderer that takes longer than this for one action is taken as gone.
constexpr auto kActionLimit = std::chrono::seconds(15);

std::string takeText(char *text)
{
    // Takes over a GLib string: the text is copied and the original freed. Null gives an empty
    // text, and g_free() accepts null.
    std::string result = text ? text : "";
    g_free(text);
    return result;
}

std::string errorText(GError *error, const char *fallback)
{
    // Takes over the error as well; its message has to be copied before the error is freed.
    std::string text = error && error->message ? error->message : fallback;
    if (error)
        g_error_free(error);
    return text;
}

// One answer that the loop thread hands to a waiting caller.
template <typename T> class Reply
{
public:
    void complete(T value)
    {
        std::lock_guard lock(m_mutex);
        // The first answer wins, so a failure that comes after a value, or the reverse, changes
        // nothing.
        if (m_done)
            return;
        m_value = std::move(value);
        m_done = true;
        m_changed.notify_all();
    }
    void fail(std::string error)
    {
        std::lock_guard lock(m_mutex);
        if (m_done)
            return;
        m_error = std::move(error);
        m_done = true;
        m_changed.notify_all();
    }
    T wait(std::chrono::steady_clock::duration limit)
    {
        std::unique_lock lock(m_mutex);
        // The predicate is tested before sleeping, so an answer given before the wait began is
        // returned at once.
        if (!m_changed.wait_for(lock, limit, [this] { return m_done; }))
            throw std::runtime_error("the renderer did not answer in time");
        if (!m_value)
            throw std::runtime_error(m_error);
        // The value is moved out, so a Reply serves one wait() only.
        return std::move(*m_value);
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_done = false;
    std::optional<T> m_value;
    std::string m_error;
};

// The thread that owns every GUPnP object, with its own GLib context (the app's loop never
// runs GUPnP's sources, whatever event dispatcher it uses).
class Loop
{
public:
    static Loop &instance()
    {
        static Loop *loop = new Loop(); // lives for the process, like its thread
        return *loop;
    }

    void post(std::function<void()> work)
    {
        // GLib carries a bare pointer, so the work moves to the heap and the destroy notify
        // deletes it after its run. If the caller is already on the loop thread, GLib runs the
        // work at once, before post() returns.
        auto *job = new std::function<void()>(std::move(work));
        g_main_context_invoke_full(
            m_context, G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                (*static_cast<std::function<void()> *>(data))();
                return G_SOURCE_REMOVE;
            },
            job, [](gpointer data) { delete static_cast<std::function<void()> *>(data); });
    }

    void after(std::chrono::milliseconds delay, std::function<void()> work)
    {
        GSource *source = g_timeout_source_new(static_cast<guint>(delay.count()));
        auto *job = new std::function<void()>(std::move(work));
        g_source_set_callback(
            source,
            [](gpointer data) -> gboolean {
                (*static_cast<std::function<void()> *>(data))();
                return G_SOURCE_REMOVE;
            },
            job, [](gpointer data) { delete static_cast<std::function<void()> *>(data); });
        // Attached to this loop's own context; g_timeout_add() would use the default one. The
        // context then holds the source until the callback returns G_SOURCE_REMOVE, so the
        // creator's reference can go.
        g_source_attach(source, m_context);
        g_source_unref(source);
    }

    // Runs `start` on the loop thread; it completes the reply now or later.
    template <typename T>
    T run(std::function<void(std::shared_ptr<Reply<T>>)> start,
        std::chrono::steady_clock::duration limit = kActionLimit)
    {
        // Shared with the posted work: after a timeout the caller is gone, and a late answer must
        // still find a live object to write to.
        auto reply = std::make_shared<Reply<T>>();
        post([start = std::move(start), reply] {
            // An exception must not pass through GLib's C frames, so it becomes a failure that
            // wait() throws again on the caller's thread.
            try {
                start(reply);
            } catch (const std::exception &e) {
                reply->fail(e.what());
            }
        });
        // Not for use on the loop thread with work that answers later: the wait would block the
        // very loop that has to bring the answer, until the limit runs out.
        return reply->wait(limit);
    }

private:
    Loop()
    {
        // The context exists before the thread starts, so work posted before the loop runs is
        // queued and not lost.
        m_context = g_main_context_new();
        m_loop = g_main_loop_new(m_context, FALSE);
        std::thread([this] {
            // GUPnP objects and asynchronous calls made on this thread attach to the thread's
            // default context; without this line they would land on the app's.
            g_main_context_push_thread_default(m_context);
            g_main_loop_run(m_loop);
        }).detach();
    }

    GMainContext *m_context = nullptr;
    GMainLoop *m_loop = nullptr;
};

// A renderer found by a search. Its GObjects are touched on the loop thread only.
struct Renderer
{
    // The four texts are set before the renderer is shared and stay as they are, so rendererText()
    // and rendererName() read them on the caller's thread without a lock.
    std::string udn;
    std::string name;
    std::string model;
    std::string location;
    // Each of the three pointers owns one reference. `rendering` is null for a device without a
    // RenderingControl service, while `transport` is set in each renderer makeRenderer() returns.
    GUPnPDeviceProxy *device = nullptr;
    GUPnPServiceProxy *transport = nullptr;
    GUPnPServiceProxy *rendering = nullptr;
    // The stream port of the event subscription, none while not subscribed.
    std::optional<std::int64_t> port;
    // Set by the subscription-lost signal and acted on by the next renewSubscription().
    bool subscriptionLost = false;
    // 0 while no handler is connected; GLib's handler ids are greater than 0.
    gulong lostHandler = 0;
};

void onLastChange(GUPnPServiceProxy *, const char *, GValue *value, gpointer data);

// Ends what a renderer holds, on the loop thread.
void dropRenderer(Renderer *renderer)
{
    // The last reference may go on any thread, so the cleanup is posted. Both callbacks hold the
    // bare `renderer` pointer and have to be removed before the delete.
    Loop::instance().post([renderer] {
        if (renderer->port)
            gupnp_service_proxy_remove_notify(
                renderer->transport, "LastChange", onLastChange, renderer);
        if (renderer->lostHandler)
            g_signal_handler_disconnect(renderer->transport, renderer->lostHandler);
        g_clear_object(&renderer->transport);
        g_clear_object(&renderer->rendering);
        g_clear_object(&renderer->device);
        delete renderer;
    });
}

std::shared_ptr<Renderer> makeRenderer(GUPnPDeviceProxy *proxy)
{
    GUPnPDeviceInfo *info = GUPNP_DEVICE_INFO(proxy);
    // Returns a new reference that the Renderer takes over. A device without AVTransport cannot be
    // played to and gives a null result, which onDeviceAvailable() skips.
    auto *transport = GUPNP_SERVICE_PROXY(gupnp_device_info_get_service(info, kTransportType));
    if (!transport)
        return nullptr;
    auto *renderer = new Renderer;
    renderer->udn = gupnp_device_info_get_udn(info) ? gupnp_device_info_get_udn(info) : "";
    renderer->name = takeText(gupnp_device_info_get_friendly_name(info));
    renderer->model = takeText(gupnp_device_info_get_model_name(info));
    const char *location = gupnp_device_info_get_location(info);
    renderer->location = location ? location : "";
    // The signal only lends the proxy, so the renderer takes a reference of its own.
    renderer->device = GUPNP_DEVICE_PROXY(g_object_ref(proxy));
    renderer->transport = transport;
    renderer->rendering = GUPNP_SERVICE_PROXY(gupnp_device_info_get_service(info, kRenderingType));
    if (renderer->name.empty())
        renderer->name = renderer->udn;
    // With this deleter the last owner may let go on any thread, and the GObjects are still
    // released on the loop thread.
    return std::shared_ptr<Renderer>(renderer, dropRenderer);
}

// A control point per network context; what they find stays known until the renderer says
// goodbye or its announcement expires.
struct Dlna
{
    GUPnPContextManager *manager = nullptr;
    std::vector<GUPnPControlPoint *> controlPoints;
    std::map<std::string, std::shared_ptr<Renderer>> available;
    // Holds the same keys as `available`, each once. search() looks them up with at(), which would
    // throw if the two ever differed.
    std::vector<std::string> order; // keys in the order they were found
};

void dropDlna(Dlna *dlna)
{
    Loop::instance().post([dlna] {
        // The context manager keeps its own reference to each control point it manages, so a
        // point may outlive this search: no signal of it or of the manager may reach `dlna`
        // once it is gone.
        for (GUPnPControlPoint *point : dlna->controlPoints) {
            g_signal_handlers_disconnect_by_data(point, dlna);
            gssdp_resource_browser_set_active(GSSDP_RESOURCE_BROWSER(point), FALSE);
            g_object_unref(point);
        }
        if (dlna->manager)
            g_signal_handlers_disconnect_by_data(dlna->manager, dlna);
        g_clear_object(&dlna->manager);
        // Renderers found by this search lose the map's reference here; those the app still has a
        // handle for live on.
        delete dlna;
    });
}

void onDeviceAvailable(GUPnPControlPoint *, GUPnPDeviceProxy *proxy, gpointer data)
{
    auto *dlna = static_cast<Dlna *>(data);
    std::shared_ptr<Renderer> renderer = makeRenderer(proxy);
    if (!renderer || renderer->udn.empty())
        return;
    // A renderer announced again replaces its entry but keeps its place in the order. Handles
    // given out earlier stay with the earlier Renderer object.
    if (!dlna->available.count(renderer->udn))
        dlna->order.push_back(renderer->udn);
    dlna->available[renderer->udn] = renderer;
}

void onDeviceUnavailable(GUPnPControlPoint *, GUPnPDeviceProxy *proxy, gpointer data)
{
    auto *dlna = static_cast<Dlna *>(data);
    const char *udn = gupnp_device_info_get_udn(GUPNP_DEVICE_INFO(proxy));
    if (!udn)
        return;
    // Only later searches miss the renderer; a handle the app holds keeps the object itself alive.
    dlna->available.erase(udn);
    std::erase(dlna->order, std::string(udn));
}

void onContextAvailable(GUPnPContextManager *manager, GUPnPContext *context, gpointer data)
{
    auto *dlna = static_cast<Dlna *>(data);
    // A renderer of the local network is never reached through a proxy.
    soup_session_set_proxy_resolver(gupnp_context_get_session(context), nullptr);
    GUPnPControlPoint *point = gupnp_control_point_new(context, kRendererType);
    // Both handlers are connected before the browser is activated, so no answer to its first query
    // goes unnoticed.
    g_signal_connect(point, "device-proxy-available", G_CALLBACK(onDeviceAvailable), dlna);
    g_signal_connect(point, "device-proxy-unavailable", G_CALLBACK(onDeviceUnavailable), dlna);
    gssdp_resource_browser_set_active(GSSDP_RESOURCE_BROWSER(point), TRUE);
    gupnp_context_manager_manage_control_point(manager, point);
    // Keeps the reference from gupnp_control_point_new(); dropDlna() gives it back.
    dlna->controlPoints.push_back(point);
}

// Handles: ids the app holds, each one reference to its object.
std::mutex g_handlesMutex;
// One counter serves both maps, so a number never names a search and a renderer at once, and 0 is
// not handed out at the start.
std::uint64_t g_nextHandle = 1;
std::map<std::uint64_t, std::shared_ptr<Dlna>> g_dlnas;
std::map<std::uint64_t, std::shared_ptr<Renderer>> g_renders;
// Written by the app and read on the loop thread without the mutex, hence atomic.
std::atomic<NativeAbi::StreamSink> g_sink{nullptr};

std::shared_ptr<Dlna> dlnaOf(std::uint64_t handle)
{
    std::lock_guard lock(g_handlesMutex);
    const auto it = g_dlnas.find(handle);
    if (it == g_dlnas.end())
        throw std::runtime_error("unknown DLNA handle");
    // The copy keeps the object alive for the caller even if another thread releases the handle
    // meanwhile.
    return it->second;
}

std::shared_ptr<Renderer> rendererOf(std::uint64_t handle)
{
    std::lock_guard lock(g_handlesMutex);
    const auto it = g_renders.find(handle);
    if (it == g_renders.end())
        throw std::runtime_error("unknown renderer handle");
    return it->second;
}

// Calls one action and hands its answer to `read` on the loop thread; `read` reads the out
// arguments (gupnp_service_proxy_action_get_result) and completes the reply.
template <typename T>
T callAction(GUPnPServiceProxy *(*service)(const Renderer &), std::uint64_t render,
    std::function<GUPnPServiceProxyAction *()> makeAction,
    std::function<T(GUPnPServiceProxyAction *)> read)
{
    // Looked up on the caller's thread, so an unknown handle throws before anything is posted.
    std::shared_ptr<Renderer> renderer = rendererOf(render);
    return Loop::instance().run<T>([renderer, service, makeAction, read](auto reply) {
        // The service is picked here, through a function pointer, because the proxies may be read
        // on the loop thread only.
        GUPnPServiceProxy *proxy = service(*renderer);
        if (!proxy)
            throw std::runtime_error("the renderer has no such service");
        struct Call
        {
            std::shared_ptr<Renderer> renderer; // keeps the proxy while the call runs
            std::shared_ptr<Reply<T>> reply;
            std::function<T(GUPnPServiceProxyAction *)> read;
        };
        GUPnPServiceProxyAction *action = makeAction();
        // Returns at once and leaves the loop free for other work; the lambda below completes the
        // reply when the renderer answers.
        gupnp_service_proxy_call_action_async(
            proxy, action, nullptr,
            [](GObject *source, GAsyncResult *result, gpointer data) {
                // Takes over the Call, so each way out of this callback frees it together with its
                // reference to the renderer.
                std::unique_ptr<Call> call(static_cast<Call *>(data));
                GError *error = nullptr;
                GUPnPServiceProxyAction *done = gupnp_service_proxy_call_action_finish(
                    GUPNP_SERVICE_PROXY(source), result, &error);
                // Covers a call that got no answer. A SOAP fault passes this test and comes out as
                // an exception from `read`.
                if (!done) {
                    call->reply->fail(errorText(error, "the action failed"));
                    return;
                }
                try {
                    call->reply->complete(call->read(done));
                } catch (const std::exception &e) {
                    call->reply->fail(e.what());
                }
                gupnp_service_proxy_action_unref(done);
            },
            new Call{renderer, reply, read});
    });
}

GUPnPServiceProxy *transportOf(const Renderer &renderer)
{
    return renderer.transport;
}

GUPnPServiceProxy *renderingOf(const Renderer &renderer)
{
    return renderer.rendering;
}

// Reads string out arguments; a SOAP fault, an answer that does not parse or one without a
// required value throws. `optionalFrom` is the index from which values may be left out.
std::vector<std::string> results(GUPnPServiceProxyAction *action,
    const std::vector<const char *> &names, std::size_t optionalFrom = SIZE_MAX)
{
    // The lists run in parallel: name i is read as type i and its value comes back at place i,
    // which is how a missing value gets its name below.
    GList *nameList = nullptr;
    GList *types = nullptr;
    for (const char *name : names) {
        nameList = g_list_append(nameList, const_cast<char *>(name));
        types = g_list_append(types, GSIZE_TO_POINTER(G_TYPE_STRING));
    }
    GList *values = nullptr;
    GError *error = nullptr;
    const gboolean ok
        = gupnp_service_proxy_action_get_result_list(action, nameList, types, &values, &error);
    // Frees the list nodes only; the names belong to the caller.
    g_list_free(nameList);
    g_list_free(types);
    if (!ok) {
        g_list_free_full(values, [](gpointer v) {
            g_value_unset(static_cast<GValue *>(v));
            g_free(v);
        });
        throw std::runtime_error(errorText(error, "the renderer's answer does not parse"));
    }
    std::vector<std::string> texts;
    std::string missing;
    for (GList *item = values; item; item = item->next) {
        auto *value = static_cast<GValue *>(item->data);
        // An element that is there holds a text, if an empty one; one that is not, none.
        const char *text = G_VALUE_HOLDS_STRING(value) ? g_value_get_string(value) : nullptr;
        // texts.size() is the index of the current value. For {"CurrentURI", "CurrentURIMetaData"}
        // with optionalFrom 1, an absent metadata element has index 1 and passes as an empty text,
        // while an absent URI has index 0 and is recorded as missing.
        if (!text && texts.size() < optionalFrom && missing.empty())
            missing = names.at(texts.size());
        texts.emplace_back(text ? text : "");
    }
    // The values are freed before the checks that may throw, so neither exception leaks them.
    g_list_free_full(values, [](gpointer v) {
        g_value_unset(static_cast<GValue *>(v));
        g_free(v);
    });
    if (texts.size() != names.size())
        throw std::runtime_error("the renderer's answer misses a value");
    if (!missing.empty())
        throw std::runtime_error("the renderer's answer misses " + missing);
    return texts;
}

void noResult(GUPnPServiceProxyAction *action)
{
    // Asks for no values, yet still throws when the renderer answered with a SOAP fault. Without
    // it a refused action would look like a success.
    results(action, {});
}

std::string timeText(std::int64_t seconds)
{
    // A negative position counts as the start. 3725 seconds gives "1:02:05": 3725 / 3600 = 1, 3725
    // / 60 % 60 = 2 and 3725 % 60 = 5.
    seconds = std::max<std::int64_t>(seconds, 0);
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
        static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return text;
}

std::optional<std::string> nonEmpty(const char *text)
{
    if (!text || !*text)
        return std::nullopt;
    return std::string(text);
}

void onLastChange(GUPnPServiceProxy *, const char *, GValue *value, gpointer data)
{
    auto *renderer = static_cast<Renderer *>(data);
    const NativeAbi::StreamSink sink = g_sink.load();
    // Runs on the loop thread, where `port` may be read without a lock. With no sink or no
    // subscription the event is dropped.
    if (!sink || !renderer->port || !G_VALUE_HOLDS_STRING(value) || !g_value_get_string(value))
        return;
    const auto event = NativeDlna::eventFromLastChange(g_value_get_string(value));
    if (!event)
        return;
    // The message is the port, the optional media id and the state, in this order; whoever reads
    // the stream has to take them the same way.
    NativeAbi::Writer out;
    out.putInt64(*renderer->port);
    out.putOptionalText(event->first);
    out.putInt32(static_cast<std::int32_t>(event->second));
    // The bytes last no longer than this call, so the sink has to copy what it keeps. It runs on
    // the loop thread, and a slow one holds up each pending action.
    sink(out.bytes().data(), out.bytes().size());
}
} // namespace

std::uint64_t NativeDlna::createDlna()
{
    auto dlna = Loop::instance().run<std::shared_ptr<Dlna>>([](auto reply) {
        auto *dlna = new Dlna;
        // Made on the loop thread, so it works in that thread's context. It covers IPv4 only, and
        // port 0 leaves the choice of port open.
        dlna->manager
            = gupnp_context_manager_create_full(GSSDP_UDA_VERSION_1_0, G_SOCKET_FAMILY_IPV4, 0);
        g_signal_connect(dlna->manager, "context-available", G_CALLBACK(onContextAvailable), dlna);
        reply->complete(std::shared_ptr<Dlna>(dlna, dropDlna));
    });
    // Taken only after the wait is over, so other handle calls are not held up while the loop
    // thread works.
    std::lock_guard lock(g_handlesMutex);
    const std::uint64_t handle = g_nextHandle++;
    g_dlnas[handle] = dlna;
    return handle;
}

std::vector<NativeDlna::FoundRenderer> NativeDlna::search(std::uint64_t handle, int seconds)
{
    std::shared_ptr<Dlna> dlna = dlnaOf(handle);
    // Below 1 becomes 1 and above 60 becomes 60, so a request for 300 seconds waits 60.
    seconds = std::clamp(seconds, 1, 60);
    using Found = std::vector<std::pair<std::string, std::shared_ptr<Renderer>>>;
    const Found found = Loop::instance().run<Found>(
        [dlna, seconds](auto reply) {
            // Renderers already known stay in the map, so the result holds them as well as those
            // that answer this new query.
            for (GUPnPControlPoint *point : dlna->controlPoints)
                gssdp_resource_browser_rescan(GSSDP_RESOURCE_BROWSER(point));
            // The answer comes after the full time, not at the first find. A timer is used because
            // a sleep here would stop the loop that delivers the finds.
            Loop::instance().after(std::chrono::seconds(seconds), [dlna, reply] {
                Found result;
                for (const std::string &key : dlna->order)
                    result.emplace_back(key, dlna->available.at(key));
                reply->complete(std::move(result));
            });
        },
        std::chrono::seconds(seconds) + kActionLimit);
    std::vector<FoundRenderer> result;
    std::lock_guard lock(g_handlesMutex);
    for (const auto &[key, renderer] : found) {
        // Each search hands out new handles, even for a renderer that already has one, and each
        // needs its own releaseRender().
        const std::uint64_t render = g_nextHandle++;
        g_renders[render] = renderer;
        result.push_back({key, render});
    }
    return result;
}

std::optional<MediaInfo> NativeDlna::mediaInfo(std::uint64_t render)
{
    return callAction<std::optional<MediaInfo>>(
        transportOf, render,
        [] {
            return gupnp_service_proxy_action_new(
                "GetMediaInfo", "InstanceID", G_TYPE_UINT, 0u, nullptr);
        },
        [](GUPnPServiceProxyAction *action) -> std::optional<MediaInfo> {
            // The URI is required, but the metadata at index 1 may be left out.
            const auto values = results(action, {"CurrentURI", "CurrentURIMetaData"}, 1);
            if (values[0].empty() || values[0] == "NOT_IMPLEMENTED")
                return std::nullopt;
            // Metadata that is absent or does not parse is no failure; the result then carries
            // just the URL.
            MediaInfo media = mediaFromDidl(values[1]).value_or(MediaInfo{});
            media.url = values[0];
            return media;
        });
}

PlaybackState NativeDlna::playbackState(std::uint64_t render)
{
    return callAction<PlaybackState>(
        transportOf, render,
        [] {
            return gupnp_service_proxy_action_new(
                "GetTransportInfo", "InstanceID", G_TYPE_UINT, 0u, nullptr);
        },
        [](GUPnPServiceProxyAction *action) {
            // A state the mapping does not know throws, and the caller of playbackState() gets
            // that as an error.
            return stateFromTransport(results(action, {"CurrentTransportState"})[0]);
        });
}

std::string NativeDlna::rendererText(std::uint64_t render)
{
    const std::shared_ptr<Renderer> renderer = rendererOf(render);
    return renderer->name + " (" + renderer->model + ", " + renderer->udn + ", "
        + renderer->location + ")";
}

std::string NativeDlna::rendererName(std::uint64_t render)
{
    return rendererOf(render)->name;
}

void NativeDlna::pause(std::uint64_t render)
{
    // The bool is a placeholder, since a Reply needs a value to tell success from failure.
    callAction<bool>(
        transportOf, render,
        [] {
            return gupnp_service_proxy_action_new("Pause", "InstanceID", G_TYPE_UINT, 0u, nullptr);
        },
        [](GUPnPServiceProxyAction *action) {
            noResult(action);
            return true;
        });
}

void NativeDlna::play(std::uint64_t render)
{
    callAction<bool>(
        transportOf, render,
        [] {
            // AVTransport takes the speed as a text; "1" is normal speed.
            return gupnp_service_proxy_action_new(
                "Play", "InstanceID", G_TYPE_UINT, 0u, "Speed", G_TYPE_STRING, "1", nullptr);
        },
        [](GUPnPServiceProxyAction *action) {
            noResult(action);
            return true;
        });
}

std::pair<std::uint64_t, std::uint64_t> NativeDlna::position(std::uint64_t render)
{
    return callAction<std::pair<std::uint64_t, std::uint64_t>>(
        transportOf, render,
        [] {
            return gupnp_service_proxy_action_new(
                "GetPositionInfo", "InstanceID", G_TYPE_UINT, 0u, nullptr);
        },
        [](GUPnPServiceProxyAction *action) {
            const auto values = results(action, {"TrackDuration", "RelTime"});
            // Duration first, then position: "0:03:20" and "0:01:05" give 200 and 65. A renderer
            // that implements neither gives 0 for both.
            return std::make_pair(secondsFromTime(values[0]), secondsFromTime(values[1]));
        });
}

void NativeDlna::renewSubscription(std::uint64_t render)
{
    std::shared_ptr<Renderer> renderer = rendererOf(render);
    // GUPnP renews a live subscription itself before it expires; a lost one is made again.
    Loop::instance().run<bool>([renderer](auto reply) {
        if (!renderer->port)
            throw std::runtime_error("not subscribed to the renderer's events");
        // A subscription that is still live succeeds here without any traffic.
        if (renderer->subscriptionLost) {
            renderer->subscriptionLost = false;
            // Switched off before on, because setting TRUE on a proxy that still counts as
            // subscribed would change nothing.
            gupnp_service_proxy_set_subscribed(renderer->transport, FALSE);
            gupnp_service_proxy_set_subscribed(renderer->transport, TRUE);
        }
        reply->complete(true);
    });
}

void NativeDlna::seek(std::uint64_t render, std::int64_t seconds)
{
    // Built here and captured by value, because the action is made later on the loop thread. 90
    // seconds gives "0:01:30".
    const std::string target = timeText(seconds);
    callAction<bool>(
        transportOf, render,
        [target] {
            return gupnp_service_proxy_action_new("Seek", "InstanceID", G_TYPE_UINT, 0u, "Unit",
                G_TYPE_STRING, "REL_TIME", "Target", G_TYPE_STRING, target.c_str(), nullptr);
        },
        [](GUPnPServiceProxyAction *action) {
            noResult(action);
            return true;
        });
}

void NativeDlna::loadMedia(std::uint64_t render, const MediaInfo &media)
{
    // Both texts are copies and not references into `media`: after a timeout the caller may be
    // gone while the posted work has yet to run.
    const std::string metadata = didlFromMedia(media);
    const std::string url = media.url;
    callAction<bool>(
        transportOf, render,
        [url, metadata] {
            return gupnp_service_proxy_action_new("SetAVTransportURI", "InstanceID", G_TYPE_UINT,
                0u, "CurrentURI", G_TYPE_STRING, url.c_str(), "CurrentURIMetaData", G_TYPE_STRING,
                metadata.c_str(), nullptr);
        },
        [](GUPnPServiceProxyAction *action) {
            noResult(action);
            return true;
        });
}

void NativeDlna::setVolume(std::uint64_t render, float volume)
{
    // std::clamp() lets NaN through, and rounding it gives no defined result. Infinite values are
    // refused here too.
    if (!std::isfinite(volume))
        throw std::runtime_error("the volume is not a number");
    // Turns a fraction into a whole percentage: 0.256 gives 26, and 1.7 is cut to 1 and gives 100.
    const auto level = static_cast<guint>(std::lround(std::clamp(volume, 0.0f, 1.0f) * 100.0f));
    callAction<bool>(
        renderingOf, render,
        [level] {
            return gupnp_service_proxy_action_new("SetVolume", "InstanceID", G_TYPE_UINT, 0u,
                "Channel", G_TYPE_STRING, "Master", "DesiredVolume", G_TYPE_UINT, level, nullptr);
        },
        [](GUPnPServiceProxyAction *action) {
            noResult(action);
            return true;
        });
}

void NativeDlna::subscribe(std::uint64_t render, std::int64_t port)
{
    std::shared_ptr<Renderer> renderer = rendererOf(render);
    Loop::instance().run<bool>([renderer, port](auto reply) {
        // A second subscribe() only changes the port. Adding the callback again would deliver each
        // event twice, and unsubscribe() removes it just once.
        if (!renderer->port) {
            if (!gupnp_service_proxy_add_notify(
                    renderer->transport, "LastChange", G_TYPE_STRING, onLastChange, renderer.get()))
                throw std::runtime_error("the renderer's events cannot be followed");
        }
        // Set only after the callback was added, because a port that is set tells the other
        // functions there is a callback to remove.
        renderer->port = port;
        // Connected once and kept across unsubscribe(); dropRenderer() disconnects it.
        if (!renderer->lostHandler) {
            renderer->lostHandler = g_signal_connect(renderer->transport, "subscription-lost",
                G_CALLBACK(+[](GUPnPServiceProxy *, GError *, gpointer data) {
                    static_cast<Renderer *>(data)->subscriptionLost = true;
                }),
                renderer.get());
        }
        renderer->subscriptionLost = false;
        gupnp_service_proxy_set_subscribed(renderer->transport, TRUE);
        // Says only that the subscription was requested. If the renderer refuses it, that shows
        // later through the subscription-lost signal.
        reply->complete(true);
    });
}

void NativeDlna::unsubscribe(std::uint64_t render)
{
    std::shared_ptr<Renderer> renderer = rendererOf(render);
    Loop::instance().run<bool>([renderer](auto reply) {
        // Without a subscription this part is skipped, so a repeated unsubscribe() does no harm.
        if (renderer->port) {
            gupnp_service_proxy_remove_notify(
                renderer->transport, "LastChange", onLastChange, renderer.get());
            renderer->port.reset();
        }
        gupnp_service_proxy_set_subscribed(renderer->transport, FALSE);
        reply->complete(true);
    });
}

void NativeDlna::releaseDlna(std::uint64_t dlna)
{
    std::lock_guard lock(g_handlesMutex);
    // An unknown handle is ignored. A search still running holds its own reference, so the object
    // goes when that ends.
    g_dlnas.erase(dlna);
}

void NativeDlna::releaseRender(std::uint64_t render)
{
    std::lock_guard lock(g_handlesMutex);
    // Actions still under way keep the renderer alive until they finish.
    g_renders.erase(render);
}

void NativeDlna::setStreamSink(NativeAbi::StreamSink sink)
{
    // Null stops the delivery, but an event already being handled may still reach the earlier sink
    // after this returns.
    g_sink.store(sink);
}

std::uint64_t NativeDlna::secondsFromTime(const std::string &text)
{
    if (text.empty() || text == "NOT_IMPLEMENTED")
        return 0;
    // Hours, minutes and seconds. "+1:02:03.5" gives 1 * 3600 + 2 * 60 + 3 = 3723.
    std::uint64_t parts[3] = {0, 0, 0};
    std::size_t at = 0;
    if (text[at] == '+')
        ++at;
    for (int part = 0; part < 3; ++part) {
        const std::size_t begin = at;
        // At most nine digits are read per part, so the sum stays far within 64 bits. A tenth
        // digit stands where a colon, a point or the end is expected, and the text is refused.
        while (at < text.size() && at - begin < 9 && text[at] >= '0' && text[at] <= '9')
            parts[part] = parts[part] * 10 + std::uint64_t(text[at++] - '0');
        const bool last = part == 2;
        // Each part needs at least one digit, and the first two must be followed by a colon;
        // "1:30" fails at its second part.
        if (at == begin || (!last && (at >= text.size() || text[at] != ':')))
            throw std::runtime_error("malformed time \"" + text + "\"");
        if (!last)
            ++at;
    }
    // A fraction is dropped without being checked, so "0:00:01.9" gives 1.
    if (at < text.size() && text[at] != '.')
        throw std::runtime_error("malformed time \"" + text + "\"");
    // "0:75:00" is refused, not taken as 4500 seconds.
    if (parts[1] > 59 || parts[2] > 59)
        throw std::runtime_error("malformed time \"" + text + "\"");
    return parts[0] * 3600 + parts[1] * 60 + parts[2];
}

PlaybackState NativeDlna::stateFromTransport(const std::string &text)
{
    if (text == "PLAYING")
        return PlaybackState::playing;
    if (text == "PAUSED_PLAYBACK" || text == "PAUSED_RECORDING")
        return PlaybackState::paused;
    if (text == "STOPPED" || text == "NO_MEDIA_PRESENT")
        return PlaybackState::stopped;
    if (text == "TRANSITIONING")
        return PlaybackState::transitioning;
    // The text comes from the renderer, so only its first 64 bytes go into the message.
    throw std::runtime_error("unknown transport state \"" + text.substr(0, 64) + "\"");
}

std::optional<MediaInfo> NativeDlna::mediaFromDidl(const std::string &didl)
{
    if (didl.empty() || didl == "NOT_IMPLEMENTED")
        return std::nullopt;
    GUPnPDIDLLiteParser *parser = gupnp_didl_lite_parser_new();
    std::optional<MediaInfo> media;
    // The parser emits this signal while it parses, so the pointer to the local `media` is valid
    // whenever the handler runs.
    g_signal_connect(parser, "item-available",
        G_CALLBACK(+[](GUPnPDIDLLiteParser *, GUPnPDIDLLiteItem *item, gpointer data) {
            auto *found = static_cast<std::optional<MediaInfo> *>(data);
            // Only the first item counts; later ones are skipped.
            if (*found)
                return;
            GUPnPDIDLLiteObject *object = GUPNP_DIDL_LITE_OBJECT(item);
            MediaInfo info;
            info.id = nonEmpty(gupnp_didl_lite_object_get_id(object));
            const char *title = gupnp_didl_lite_object_get_title(object);
            info.title = title ? title : "";
            info.artist = nonEmpty(gupnp_didl_lite_object_get_artist(object));
            // The creator stands in when the item names no artist.
            if (!info.artist)
                info.artist = nonEmpty(gupnp_didl_lite_object_get_creator(object));
            info.album = nonEmpty(gupnp_didl_lite_object_get_album(object));
            info.coverUrl = nonEmpty(gupnp_didl_lite_object_get_album_art(object));
            *found = info;
        }),
        &media);
    GError *error = nullptr;
    if (!gupnp_didl_lite_parser_parse_didl(parser, didl.c_str(), &error)) {
        g_clear_error(&error);
        // A document that breaks off after a readable item counts as unreadable as a whole.
        media.reset();
    }
    g_object_unref(parser);
    return media;
}

std::string NativeDlna::didlFromMedia(const MediaInfo &media)
{
    GUPnPDIDLLiteWriter *writer = gupnp_didl_lite_writer_new(nullptr);
    GUPnPDIDLLiteItem *item = gupnp_didl_lite_writer_add_item(writer);
    GUPnPDIDLLiteObject *object = GUPNP_DIDL_LITE_OBJECT(item);
    // A medium without an id is written as "0", and mediaFromDidl() reads it back as the id "0",
    // not as no id.
    gupnp_didl_lite_object_set_id(object, media.id.value_or("0").c_str());
    gupnp_didl_lite_object_set_parent_id(object, "-1");
    gupnp_didl_lite_object_set_restricted(object, TRUE);
    gupnp_didl_lite_object_set_title(object, media.title.c_str());
    // Whatever is neither video nor image is described as a music track.
    const char *kind = media.type == NativeAbi::MediaType::video ? "object.item.videoItem"
        : media.type == NativeAbi::MediaType::image              ? "object.item.imageItem"
                                                    : "object.item.audioItem.musicTrack";
    gupnp_didl_lite_object_set_upnp_class(object, kind);
    if (media.artist) {
        // Written to both fields, so a renderer that shows just one of them still has the name.
        gupnp_didl_lite_object_set_artist(object, media.artist->c_str());
        gupnp_didl_lite_object_set_creator(object, media.artist->c_str());
    }
    if (media.album)
        gupnp_didl_lite_object_set_album(object, media.album->c_str());
    if (media.coverUrl)
        gupnp_didl_lite_object_set_album_art(object, media.coverUrl->c_str());
    GUPnPDIDLLiteResource *resource = gupnp_didl_lite_object_add_resource(object);
    gupnp_didl_lite_resource_set_uri(resource, media.url.c_str());
    // Says that the resource is fetched over HTTP and leaves its content type open.
    GUPnPProtocolInfo *protocol = gupnp_protocol_info_new_from_string("http-get:*:*:*", nullptr);
    if (protocol) {
        gupnp_didl_lite_resource_set_protocol_info(resource, protocol);
        g_object_unref(protocol);
    }
    std::string didl = takeText(gupnp_didl_lite_writer_get_string(writer));
    g_object_unref(resource);
    g_object_unref(item);
    g_object_unref(writer);
    return didl;
}

std::optional<std::pair<std::optional<std::string>, PlaybackState>> NativeDlna::eventFromLastChange(
    const std::string &xml)
{
    GUPnPLastChangeParser *parser = gupnp_last_change_parser_new();
    // These stay null when the event does not name the value, and takeText() turns that into an
    // empty text.
    char *state = nullptr;
    char *trackMetadata = nullptr;
    char *uriMetadata = nullptr;
    GError *error = nullptr;
    const gboolean ok = gupnp_last_change_parser_parse_last_change(parser, 0, xml.c_str(), &error,
        "TransportState", G_TYPE_STRING, &state, "CurrentTrackMetaData", G_TYPE_STRING,
        &trackMetadata, "AVTransportURIMetaData", G_TYPE_STRING, &uriMetadata, nullptr);
    g_object_unref(parser);
    g_clear_error(&error);
    // Taken over before the result is tested, so that the strings are freed on the failure path
    // too.
    const std::string stateText = takeText(state);
    const std::string track = takeText(trackMetadata);
    const std::string uri = takeText(uriMetadata);
    // An event that carries no transport state, such as one about the track alone, is not
    // reported.
    if (!ok || stateText.empty())
        return std::nullopt;
    PlaybackState playback;
    try {
        playback = stateFromTransport(stateText);
    } catch (const std::runtime_error &) {
        // An unknown state drops the event here, since an exception must not leave the GUPnP
        // callback that called this.
        return std::nullopt;
    }
    std::optional<MediaInfo> media = mediaFromDidl(track);
    // The current track's metadata comes first; that of the loaded URI is used when the track has
    // none or lacks an id. If neither has one, the state is still reported, without an id.
    if (!media || !media->id)
        media = mediaFromDidl(uri);
    return std::make_pair(media ? media->id : std::nullopt, playback);
}
