// The downloads page loaded for real (offscreen) on a real library file: its rows, its status
// lines, its buttons and what it tells the background-task machine. Any QML warning fails.
#include "core/event_bus/app_event_bus.h"
#include "pages/downloads/download_manage_model.h"
#include "shell/route_table.h"
#include "shell/theme.h"
#include "support/download_parts.h"
#include "support/qml_harness.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

namespace {

const QString kPageUrl = QStringLiteral("qrc:/Tonvale/Pages/qml/DownloadManagePage.qml");

// Holds what the page needs around it and what the tests read: parts.notices for messages to the
// user, parts.sent for events to the background tasks. Each test creates its page after these
// members and deletes it while they still exist.
class DownloadManagePageTest : public ::testing::Test
{
protected:
    // Gives null for a missing page, and also when the property holds something other than this
    // model.
    DownloadManageModel *modelOf(QQuickItem *page)
    {
        return page ? page->property("model").value<DownloadManageModel *>() : nullptr;
    }
    // Keeps the model's order, so a position in the result is a row number.
    QStringList statuses(DownloadManageModel *model)
    {
        QStringList list;
        for (int i = 0; i < model->rowCount(); ++i)
            list << model->data(model->index(i), DownloadManageModel::StatusRole).toString();
        return list;
    }
    // Rows are found by id, since a change of status may move them. For an unknown id the result
    // is -1, and statuses(model).value(-1) is then an empty string, so a waiting condition stays
    // false instead of reading out of range.
    int rowOf(DownloadManageModel *model, const QString &id)
    {
        for (int i = 0; i < model->rowCount(); ++i)
            if (model->data(model->index(i), DownloadManageModel::TaskIdRole).toString() == id)
                return i;
        return -1;
    }
    // Emits the signal directly, without a mouse event, so position, size and covering items play
    // no part.
    static void press(QQuickItem *button) { QMetaObject::invokeMethod(button, "clicked"); }
    // Counts the events of one kind since the test began. parts.sent is not cleared in between, so
    // later expectations are running totals.
    template <typename E> int sentOf() const
    {
        return int(std::count_if(parts.sent.begin(), parts.sent.end(),
            [](const BackgroundTaskEvent &e) { return std::holds_alternative<E>(e); }));
    }

    SettingsParts settings;
    Registered<Theme> theme{nullptr};
    DownloadParts parts;
};

} // namespace

TEST(DownloadRoute, TheDownloadsRouteShowsTheDownloadsPage)
{
    const std::optional<RouteSettings> route
        = RouteTable::app().resolve(QStringLiteral("/downloads"));
    ASSERT_TRUE(route);
    EXPECT_EQ(route->page, QStringLiteral("DownloadManagePage"));
}

TEST_F(DownloadManagePageTest, AnEmptyQueueShowsTheEmptyPageAndOnlyNotices)
{
    QmlHarness qml;
    QQuickItem *page = qml.showFilling(kPageUrl);
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    DownloadManageModel *model = modelOf(page);
    ASSERT_NE(model, nullptr);
    // The bloc is tested for null before its state is read. Waiting for the fetched state matters
    // here: an empty list before loading would look the same as an empty queue.
    ASSERT_TRUE(spinUntil([&] {
        return model->bloc() && std::holds_alternative<DownloadTaskFetched>(model->bloc()->state());
    }));
    EXPECT_TRUE(findItem(page, QStringLiteral("emptyDownloads"))->isVisible());
    EXPECT_FALSE(findItem(page, QStringLiteral("downloadList"))->isVisible());
    QQuickItem *toggleAll = findItem(page, QStringLiteral("toggleAllButton"));
    EXPECT_EQ(toggleAll->property("text").toString(), QStringLiteral("Start All"));
    qml.screenshot(QStringLiteral("downloads_empty"));

    // Both buttons act on an empty queue: each gives the same notice, hence two of them, and no
    // event goes to the background tasks.
    press(toggleAll);
    press(findItem(page, QStringLiteral("cancelAllButton")));
    ASSERT_TRUE(spinUntil([&] { return parts.notices.size() == 2; }));
    EXPECT_EQ(parts.notices,
        (QStringList{QStringLiteral("No download task"), QStringLiteral("No download task")}));
    EXPECT_TRUE(parts.sent.isEmpty());
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    delete page;
}

TEST_F(DownloadManagePageTest, RowsShowProgressPausedAndFailedAndSteerTheQueue)
{
    // The first two tasks are kept in variables because their ids are needed later; the other two
    // only have to fill rows.
    const DownloadTask running
        = parts.task(QStringLiteral("1"), QStringLiteral("晴天"), DownloadStatus::pending);
    const DownloadTask paused
        = parts.task(QStringLiteral("2"), QStringLiteral("Paused song"), DownloadStatus::paused);
    parts.task(QStringLiteral("3"), QStringLiteral("Failed song"), DownloadStatus::failed);
    parts.task(QStringLiteral("4"),
        QStringLiteral("Waiting song with a title long enough to be cut at the end of its row, as "
                       "long titles are"),
        DownloadStatus::pending);

    QmlHarness qml;
    QQuickItem *page = qml.showFilling(kPageUrl);
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    DownloadManageModel *model = modelOf(page);
    // Attached before the rows are awaited. It checks the model's signals against its contents on
    // each change and aborts the test at the first contradiction, such as a row removed without
    // notice.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_TRUE(spinUntil([&] { return model->rowCount() == 4; }));
    // Listed by status, then age: pending first, then paused, then failed.
    EXPECT_EQ(statuses(model), (QStringList{"Pending", "Pending", "Paused", "Failed"}));

    // The queue reports the first task: before any length, then with one.
    DownloadTask live = running.withStatus(DownloadStatus::downloading);
    appEventBus().fire(live);
    ASSERT_TRUE(spinUntil([&] {
        return statuses(model).value(rowOf(model, running._id)) == "Server is transcoding...";
    }));
    // 4250 of 10000 bytes is 0.425, shown with two decimals as 42.50%.
    live.downloaded_bytes = 4250;
    live.total_bytes = 10000;
    appEventBus().fire(live);
    ASSERT_TRUE(spinUntil(
        [&] { return statuses(model).value(rowOf(model, running._id)) == "Downloading 42.50%"; }));
    EXPECT_EQ(findItem(page, QStringLiteral("toggleAllButton"))->property("text").toString(),
        QStringLiteral("Pause All"));
    EXPECT_FALSE(findItem(page, QStringLiteral("emptyDownloads"))->isVisible());
    qml.screenshot(QStringLiteral("downloads_list"));

    // A tap on the paused row resumes it and lets the queue go on.
    const int pausedRow = rowOf(model, paused._id);
    model->toggle(pausedRow);
    ASSERT_TRUE(spinUntil([&] { return statuses(model).value(pausedRow) == "Pending"; }));
    EXPECT_EQ(sentOf<StartDownloadAudioEvent>(), 1);
    // Read back from the store by id, so the new status is known to be saved and not merely
    // displayed.
    EXPECT_EQ(
        wait(parts.queue->dao().findTask(paused._id))->download_status, DownloadStatus::pending);

    // The cancel button of the row being transferred: the row goes, the transfer stops.
    QQuickItem *list = findItem(page, QStringLiteral("downloadList"));
    // The list view creates its row items during layout, so this makes sure the rows exist before
    // their buttons are counted.
    QMetaObject::invokeMethod(list, "forceLayout");
    QQuickItem *cancel = nullptr;
    const QList<QQuickItem *> cancels = findItems(list, QStringLiteral("cancelTaskButton"));
    ASSERT_EQ(cancels.size(), 4);
    for (QQuickItem *button : cancels) {
        // A button doesn't know its task. The walk goes up to the nearest ancestor with a taskId
        // property, since a property an item lacks reads as an invalid value, and it ends at null
        // when there is none.
        QQuickItem *row = button;
        while (row && !row->property("taskId").isValid())
            row = row->parentItem();
        if (row && row->property("taskId").toString() == running._id)
            cancel = button;
    }
    ASSERT_NE(cancel, nullptr);
    press(cancel);
    ASSERT_TRUE(spinUntil([&] { return model->rowCount() == 3; }));
    EXPECT_EQ(sentOf<CancelDownloadAudioEvent>(), 1);
    EXPECT_FALSE(wait(parts.queue->dao().findTask(running._id)));

    // Pause All, then Start All.
    press(findItem(page, QStringLiteral("toggleAllButton")));
    ASSERT_TRUE(spinUntil([&] { return model->activeCount() == 0; }));
    // The failed task is paused too: the three rows left were pending, failed and pending.
    EXPECT_EQ(statuses(model), (QStringList{"Paused", "Paused", "Paused"}));
    EXPECT_EQ(findItem(page, QStringLiteral("toggleAllButton"))->property("text").toString(),
        QStringLiteral("Start All"));
    press(findItem(page, QStringLiteral("toggleAllButton")));
    // Start All therefore makes three tasks active, the formerly failed one included.
    ASSERT_TRUE(spinUntil([&] { return model->activeCount() == 3; }));
    // The total is 2: one event from the tap on the paused row and a single one for all three
    // tasks started here.
    EXPECT_EQ(sentOf<StartDownloadAudioEvent>(), 2);

    // Cancel All empties the page.
    press(findItem(page, QStringLiteral("cancelAllButton")));
    ASSERT_TRUE(spinUntil([&] { return model->rowCount() == 0; }));
    EXPECT_TRUE(findItem(page, QStringLiteral("emptyDownloads"))->isVisible());
    EXPECT_EQ(wait(parts.queue->dao().countTasks()), 0);
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    delete page;
}

TEST_F(DownloadManagePageTest, ClosingThePageEndsItsSubscription)
{
    parts.task(QStringLiteral("1"), QStringLiteral("One"), DownloadStatus::pending);
    QmlHarness qml;
    QQuickItem *page = qml.showFilling(kPageUrl);
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    ASSERT_TRUE(spinUntil([&] { return modelOf(page)->rowCount() == 1; }));
    // Deleted at once and not through deleteLater, so the page is gone before the next event is
    // fired.
    delete page;
    // A report after the page went reaches nothing.
    appEventBus().fire(DownloadTask{});
    // Two steps, because processEvents runs queued calls but leaves deferred deletions alone when
    // no event loop is running; the second call carries those out. Warnings from either step are
    // then seen by the check below.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
}
