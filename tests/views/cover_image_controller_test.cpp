/*
 * Tests which cover a view shows and when it asks for one, as items change, loads fail, and views
 * are pooled or destroyed. Most tests drive a CoverImageController with a hand-answered loader and
 * a hand-fired timer: give sets an item and runs the event loop, the loader records the request,
 * and answer or fail completes the oldest one. Controllers share one CoverLoadQueue, which limits
 * how many loads run at once, so a test should leave no load running or waiting. The last test
 * uses the default loader and timer against a loopback server.
 */
#include "views/covers/cover_image_controller.h"
#include "views/covers/cover_load_queue.h"

#include "core/async/async_primitives.h"
#include "core/http/http_client_holder.h"
#include "service/config/music_server_settings.h"
#include "service/music_service.h"
#include "service/music_service_hub.h"
#include "store/cache/custom_cache_manager.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/manual_clock.h"
#include "support/picture_bytes.h"
#include "support/test_http_server.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <deque>

namespace {
// Without an art id of its own the cover takes the item id, so most tests can name an item by a
// single string.
CoverArtRef ref(const QString &itemId, const QString &coverArtId = QString())
{
    CoverArtRef r;
    r.itemId = itemId;
    r.coverArtId = coverArtId.isEmpty() ? itemId : coverArtId;
    r.coverType = CoverType::album;
    return r;
}

// A loader whose answers the test gives one by one.
struct Loads
{
    // The loader captures this object by pointer, so a Loads has to be declared before the views
    // that use it and outlive them.
    struct Pending
    {
        CoverArtRef ref;
        std::shared_ptr<AsyncCompletion<std::optional<QString>>> answer;
    };
    std::deque<Pending> pending;
    // Counts every call of the loader, also those already answered, while pending holds only the
    // open ones.
    int asked = 0;

    CoverImageController::CoverLoader loader()
    {
        return [this](CoverArtRef r) -> QCoro::Task<std::optional<QString>> {
            // The captured pointer is used only before the co_await. After it the coroutine needs
            // nothing but its own local answer, so it can still be resumed when the controller
            // that held the lambda is gone.
            ++asked;
            auto answer = AsyncCompletion<std::optional<QString>>::create();
            pending.push_back({r, answer});
            co_return co_await wait(answer);
        };
    }
    void answer(std::optional<QString> file)
    {
        ASSERT_FALSE(pending.empty());
        // Copied and removed before it is completed, because completing it can start the next load
        // at once, which appends to the same queue.
        auto next = pending.front();
        pending.pop_front();
        next.answer->complete(std::move(file));
        // Lets the controller finish its work before the caller looks at the result.
        QCoreApplication::processEvents();
    }
    void fail()
    {
        ASSERT_FALSE(pending.empty());
        auto next = pending.front();
        pending.pop_front();
        // Ends the load with an exception, which is a different path from an answer of nullopt,
        // meaning that the item has no cover.
        next.answer->fail(std::make_exception_ptr(std::runtime_error("no route")));
        QCoreApplication::processEvents();
    }
};

// Gives the view its item as a list row does, and lets the turn of the event loop end.
void give(CoverImageController &view, const std::optional<CoverArtRef> &cover)
{
    view.setCover(cover);
    QCoreApplication::processEvents();
}

// Keeps a raw pointer to the timer that the controller owns, so a test can inspect and fire it.
// The pointer dangles once the controller is reset. The timer member has to stay declared before
// the controller, as members are initialised in that order and the controller is built from it.
struct View
{
    explicit View(Loads &loads)
        : timer(new ManualTimer)
        , controller(
              std::make_unique<CoverImageController>(loads.loader(), std::unique_ptr<Timer>(timer)))
    {
    }
    ManualTimer *timer;
    std::unique_ptr<CoverImageController> controller;
};
} // namespace

TEST(CoverImageView, WithoutACoverItNeverLoads)
{
    Loads loads;
    View view(loads);
    give(*view.controller, std::nullopt);
    EXPECT_EQ(loads.asked, 0);
    EXPECT_FALSE(view.controller->loaded());
    EXPECT_TRUE(view.controller->source().isEmpty());
}

TEST(CoverImageView, ADelayedViewDiscardedWithinTheDelayAsksForNothing)
{
    Loads loads;
    View view(loads);
    // Set before the item, so that the item starts the timer instead of a load.
    view.controller->setDelayed(true);
    give(*view.controller, ref(QStringLiteral("a1")));
    ASSERT_TRUE(view.timer->isActive());
    EXPECT_EQ(view.timer->delayMs(), 400);
    EXPECT_EQ(loads.asked, 0);
    // Destroying the controller also destroys its timer, so no later tick can ask.
    view.controller.reset();
    EXPECT_EQ(loads.asked, 0);

    View kept(loads);
    kept.controller->setDelayed(true);
    give(*kept.controller, ref(QStringLiteral("a1")));
    // Stands for the 400 ms having passed; only now does the loader get its call.
    kept.timer->fire();
    EXPECT_EQ(loads.asked, 1);
    EXPECT_TRUE(kept.controller->loading());
}

TEST(CoverImageView, AViewThatFirstHadNoCoverStillShowsLaterCovers)
{
    Loads loads;
    View view(loads);
    give(*view.controller, ref(QStringLiteral("a1")));
    // An item without a cover is a valid answer, and it must not leave the view in a state that
    // blocks the next item.
    loads.answer(std::nullopt); // the first item has no cover
    EXPECT_TRUE(view.controller->source().isEmpty());
    give(*view.controller, ref(QStringLiteral("a2")));
    ASSERT_EQ(loads.asked, 2);
    loads.answer(QStringLiteral("/covers/a2.jpg"));
    EXPECT_EQ(view.controller->file(), QStringLiteral("/covers/a2.jpg"));
    EXPECT_EQ(view.controller->source(), QStringLiteral("file:///covers/a2.jpg"));
}

TEST(CoverImageView, AnotherItemReplacesThePictureTheSameItemDoesNotReload)
{
    Loads loads;
    View view(loads);
    QSignalSpy loaded(view.controller.get(), &CoverImageController::coverLoaded);
    give(*view.controller, ref(QStringLiteral("a1")));
    loads.answer(QStringLiteral("/covers/a1.jpg"));
    // The item id decides whether setCover loads again: the art differs here, but the item is
    // still a1, so the count stays at 1.
    give(*view.controller, ref(QStringLiteral("a1"), QStringLiteral("other-art")));
    EXPECT_EQ(loads.asked, 1);
    give(*view.controller, ref(QStringLiteral("a3")));
    EXPECT_EQ(
        view.controller->file(), QStringLiteral("/covers/a1.jpg")); // until the new one is there
    loads.answer(QStringLiteral("/covers/a3.jpg"));
    EXPECT_EQ(view.controller->file(), QStringLiteral("/covers/a3.jpg"));
    // One signal for each picture shown; the repeated item adds none.
    ASSERT_EQ(loaded.size(), 2);
    EXPECT_EQ(loaded[1][0].toString(), QStringLiteral("/covers/a3.jpg"));
}

TEST(CoverImageView, OneLoadAtATimeAndTheLastItemIsTakenUpAfterIt)
{
    Loads loads;
    View view(loads);
    give(*view.controller, ref(QStringLiteral("a1")));
    // While a1 loads, a2 is only remembered and then replaced by a3, so the loader never sees a2.
    give(*view.controller, ref(QStringLiteral("a2")));
    give(*view.controller, ref(QStringLiteral("a3")));
    EXPECT_EQ(loads.asked, 1);
    loads.answer(QStringLiteral("/covers/a1.jpg"));
    ASSERT_EQ(loads.asked, 2);
    EXPECT_EQ(loads.pending.front().ref.itemId, QStringLiteral("a3"));
    loads.answer(QStringLiteral("/covers/a3.jpg"));
    EXPECT_EQ(view.controller->file(), QStringLiteral("/covers/a3.jpg"));
    EXPECT_FALSE(view.controller->loading());
}

// Unlike a successful change of item, where the old picture stays until the new one is there, a
// failure has to clear it: otherwise a2 would go on showing a1's cover.
TEST(CoverImageView, AFailedLoadNeverKeepsThePreviousItemsPicture)
{
    Loads loads;
    View view(loads);
    give(*view.controller, ref(QStringLiteral("a1")));
    loads.answer(QStringLiteral("/covers/a1.jpg"));
    give(*view.controller, ref(QStringLiteral("a2")));
    loads.fail();
    EXPECT_EQ(view.controller->file(), std::nullopt);
    EXPECT_FALSE(view.controller->loading());
    // A recycled row handed back to no item shows the placeholder.
    give(*view.controller, ref(QStringLiteral("a4")));
    loads.answer(QStringLiteral("/covers/a4.jpg"));
    give(*view.controller, std::nullopt);
    EXPECT_EQ(view.controller->file(), std::nullopt);
}

TEST(CoverImageView, FieldsSetOneByOneLoadTheWholeItemOnce)
{
    Loads loads;
    View view(loads);
    // As QML bindings do when the music bar's song changes: one field at a time, in one turn.
    const auto bind = [&](const QString &item, const QString &art, const QString &server) {
        view.controller->setItemId(item);
        view.controller->setCoverArtId(art);
        view.controller->setServerId(server);
        view.controller->setTitle(item + QStringLiteral(" title"));
        QCoreApplication::processEvents();
    };
    bind(QStringLiteral("s1"), QStringLiteral("al-1"), QStringLiteral("srv"));
    ASSERT_EQ(loads.asked, 1);
    EXPECT_EQ(loads.pending.front().ref.coverArtId, QStringLiteral("al-1"));
    EXPECT_EQ(loads.pending.front().ref.serverId, QStringLiteral("srv"));
    loads.answer(QStringLiteral("/covers/al-1.jpg"));
    bind(QStringLiteral("s2"), QStringLiteral("al-2"), QStringLiteral("srv"));
    ASSERT_EQ(loads.asked, 2);
    EXPECT_EQ(loads.pending.front().ref.coverArtId, QStringLiteral("al-2"))
        << "not the previous song's cover";
    loads.answer(QStringLiteral("/covers/al-2.jpg"));
    EXPECT_EQ(view.controller->file(), QStringLiteral("/covers/al-2.jpg"));

    // The same item's art given while its load runs: that answer is not shown, the new art is
    // asked for.
    bind(QStringLiteral("s3"), QStringLiteral("al-2"), QStringLiteral("srv"));
    view.controller->setCoverArtId(QStringLiteral("al-3"));
    QCoreApplication::processEvents();
    loads.answer(QStringLiteral("/covers/al-2.jpg"));
    // The file alone proves little here, as al-2 was already shown for s2. The fourth request, for
    // al-3, shows that the first answer was treated as outdated.
    ASSERT_EQ(loads.asked, 4);
    EXPECT_EQ(loads.pending.front().ref.coverArtId, QStringLiteral("al-3"));
    EXPECT_EQ(view.controller->file(), QStringLiteral("/covers/al-2.jpg")) << "unchanged";
    loads.answer(QStringLiteral("/covers/al-3.jpg"));
    EXPECT_EQ(view.controller->file(), QStringLiteral("/covers/al-3.jpg"));
    EXPECT_FALSE(view.controller->loading());
}

TEST(CoverImageView, AViewClosedDuringItsLoadIsLeftAlone)
{
    Loads loads;
    View view(loads);
    give(*view.controller, ref(QStringLiteral("a1")));
    // The load goes on without its controller. Its answer resumes a coroutine whose view no longer
    // exists, and that must not crash.
    view.controller.reset();
    loads.answer(QStringLiteral("/covers/a1.jpg")); // must not touch the closed view
    SUCCEED();
}

// A grid's tile put in its pool and taken out for another album: no moment with the album
// before's picture, and the answer of a load that ran meanwhile is not shown.
TEST(CoverImageView, AViewBackFromThePoolNeverShowsTheItemBeforesPicture)
{
    Loads loads;
    View view(loads);
    give(*view.controller, ref(QStringLiteral("a1")));
    loads.answer(QStringLiteral("/covers/a1.jpg"));
    // The picture goes at once, without a turn of the event loop, so the tile has nothing old to
    // show when it is taken out.
    view.controller->setActive(false);
    EXPECT_EQ(view.controller->file(), std::nullopt);
    // The item is remembered while pooled, and its load starts once the view is active again.
    give(*view.controller, ref(QStringLiteral("a2")));
    EXPECT_EQ(loads.asked, 1) << "nothing loads in the pool";
    view.controller->setActive(true);
    QCoreApplication::processEvents();
    ASSERT_EQ(loads.asked, 2);
    EXPECT_EQ(loads.pending.front().ref.itemId, QStringLiteral("a2"));
    EXPECT_EQ(view.controller->file(), std::nullopt);
    EXPECT_TRUE(view.controller->loading());

    // Pooled while a2's load runs, out again for a3: a2's answer is dropped, a3 is asked for.
    view.controller->setActive(false);
    // Leaves a2's request open at the front of the queue, so the next answer belongs to an item
    // that the view has already left.
    give(*view.controller, ref(QStringLiteral("a3")));
    view.controller->setActive(true);
    loads.answer(QStringLiteral("/covers/a2.jpg"));
    EXPECT_NE(view.controller->file(), QStringLiteral("/covers/a2.jpg"));
    ASSERT_EQ(loads.asked, 3);
    EXPECT_EQ(loads.pending.front().ref.itemId, QStringLiteral("a3"));
    loads.answer(QStringLiteral("/covers/a3.jpg"));
    EXPECT_EQ(view.controller->file(), QStringLiteral("/covers/a3.jpg"));

    // Pooled for good during a load: the answer comes to nothing.
    give(*view.controller, ref(QStringLiteral("a4")));
    view.controller->setActive(false);
    loads.answer(QStringLiteral("/covers/a4.jpg"));
    EXPECT_EQ(view.controller->file(), std::nullopt);
    EXPECT_FALSE(view.controller->loading());
    // One request each for a1, a2, a3 and a4: neither pooling nor coming back asked twice.
    EXPECT_EQ(loads.asked, 4);
}

// Many views at once (a grid's tiles) load six at a time, in the order they asked; one that
// leaves before its turn (pooled, closed) never asks, and one closed during its load frees
// its turn.
TEST(CoverImageView, ViewsLoadInTurnsAndOneThatLeavesBeforeItsTurnAsksForNothing)
{
    Loads loads;
    std::vector<std::unique_ptr<View>> views;
    for (int i = 0; i < 10; ++i) {
        views.push_back(std::make_unique<View>(loads));
        // Names the items a0 to a9. The first six get a turn, and a6 to a9 wait for one.
        give(*views.back()->controller, ref(QStringLiteral("a%1").arg(i)));
    }
    ASSERT_EQ(loads.asked, CoverLoadQueue::maxRunning);
    for (const auto &view : views)
        EXPECT_TRUE(view->controller->loading()) << "waiting for a turn shows the spinner";
    views[6]->controller->setActive(false); // pooled before its turn
    EXPECT_FALSE(views[6]->controller->loading());
    views[7].reset(); // closed before its turn
    views[0].reset(); // closed during its load: its turn goes on
    QCoreApplication::processEvents();
    // The freed turn passes over a6 and a7, which have left, and goes to a8.
    ASSERT_EQ(loads.asked, CoverLoadQueue::maxRunning + 1);
    EXPECT_EQ(loads.pending.back().ref.itemId, QStringLiteral("a8"));
    // Closing the first view did not withdraw its request, so a0 is still the oldest open one and
    // has to be answered before a1.
    loads.answer(QStringLiteral("/covers/a0.jpg")); // reaches no view
    loads.answer(QStringLiteral("/covers/a1.jpg"));
    // Finishing a1 frees a turn for a9, the last one waiting.
    ASSERT_EQ(loads.asked, CoverLoadQueue::maxRunning + 2);
    EXPECT_EQ(loads.pending.back().ref.itemId, QStringLiteral("a9"));
    EXPECT_EQ(views[1]->controller->file(), QStringLiteral("/covers/a1.jpg"));
    while (!loads.pending.empty())
        loads.answer(std::nullopt);
    EXPECT_EQ(loads.asked, CoverLoadQueue::maxRunning + 2) << "a6 and a7 never asked";
    // The queue is shared by the whole process, so a turn that was never given back would slow or
    // block the loads of later tests.
    EXPECT_EQ(CoverLoadQueue::shared().running(), 0);
    EXPECT_EQ(CoverLoadQueue::shared().waiting(), 0);
}

namespace {
// A server client whose cover address points at the loopback server.
class CoverService : public MusicService
{
public:
    explicit CoverService(const ServerConfig &config)
        : MusicService(config, MusicServiceClients{})
    {
    }
    MusicServerType serverType() const override { return MusicServerType::navidrome; }
    PingRequest pingRequest() const override { return {}; }
    QCoro::Task<bool> connect(std::optional<QString>) override { co_return true; }
    QCoro::Task<std::optional<QString>> coverUrl(CoverUrlQuery query) override
    {
        // The art id goes into the query, so every cover is requested from the same path and the
        // server can count them together.
        const std::optional<QString> answer
            = address + u"?id="_qs + query.coverArtId.value_or(QString());
        co_return answer;
    }
    QString address;
};
} // namespace

// Through the real cover cache, from a loopback server.
TEST(CoverImageView, LoadsThroughTheCoverCacheAndADiscardedDelayedViewSendsNoRequest)
{
    HttpParts http;
    SettingsParts settings;
    Registered<CustomCacheManager> caches;
    Registered<MusicServiceHub> hub;
    wait(http->init({}, QStringLiteral("tonvale-test")));
    TestHttpServer server;
    server.on(
        "/cover", TestHttpServer::Response{200, pictureBytes("picture bytes"), "image/jpeg", {}});
    MusicServerSettings servers;
    ServerConfig config;
    config.id = QStringLiteral("srv");
    config.serverType = MusicServerType::navidrome;
    // A reference to the stored entry, not a copy: the service assigned below has to land in the
    // settings that the hub is given.
    ServerConfig &stored = servers.putServer(config);
    auto service = std::make_shared<CoverService>(stored);
    service->address = server.url(QStringLiteral("/cover")).toString();
    stored.service = service;
    servers.currentServerId = QStringLiteral("srv");
    wait(MusicServiceHub::instance().init(&servers));

    {
        // The block ends the controller's life right after its item is set, while its delay is
        // still running.
        CoverImageController discarded;
        discarded.setDelayed(true);
        discarded.setCover(ref(QStringLiteral("al-1")));
    }
    CoverImageController shown;
    QSignalSpy loaded(&shown, &CoverImageController::coverLoaded);
    shown.setCover(ref(QStringLiteral("al-2")));
    ASSERT_TRUE(spinUntil([&] { return !loaded.isEmpty(); }));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 500); // room for a stray request
    // Only al-2 may have reached the server; a second request would come from the discarded view.
    EXPECT_EQ(server.requestsTo(QStringLiteral("/cover")).size(), 1);
    ASSERT_TRUE(shown.file());
    QFile file(*shown.file());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file the view names holds the bytes as the server sent them.
    EXPECT_EQ(file.readAll(), pictureBytes("picture bytes"));
    // Takes the hub off the local settings object before that goes out of scope.
    wait(MusicServiceHub::instance().init(nullptr));
}
