// The download dialog loaded for real (offscreen) in the dialog layer, on a real library file
// and real settings: the folder it shows, the quality chips, the picker's outcomes and Start
// Download. Any QML warning fails.
#include "core/settings/settings_io.h"
#include "shell/theme.h"
#include "support/download_parts.h"
#include "support/log_capture.h"
#include "support/manual_clock.h"
#include "support/qml_harness.h"
#include "views/dialog_host.h"
#include "views/download/download_dialog_controller.h"
#include "views/toast_host.h"

#include <gtest/gtest.h>

namespace {

// Connects the real settings, stored in a temporary file, to the download services, and opens the
// dialog through the same overlay and host that show it in the app. Tests click items by name or
// call the dialog's controller, then check the toasts, the stored settings and the events sent to
// the queue.
class DownloadDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The dialog changes the app's real settings group and stores it.
        parts.services.transform = [this] { return &settings.settings().transform; };
        // Together with the pointer handed out above, this makes a choice in the dialog reach both
        // the group in memory and the file.
        parts.services.saveTransform = [this] { settings.settings().saveTransformSettings(); };
    }
    // Opens the dialog in the dialog layer as the song menus do; answers it.
    QQuickItem *open(QmlHarness &qml, const QList<SongRecord> &songs)
    {
        // The overlay is kept between calls, so a second dialog opens in the same layer. A test
        // that deletes it and opens again must also reset the pointer, or this check would keep
        // the dangling one.
        if (!overlay)
            overlay = qml.showFilling(QStringLiteral("qrc:/Tonvale/Views/qml/DialogOverlay.qml"));
        // A null answer means that the overlay did not load, the dialog never opened or the loader
        // was not found; callers assert on it and print the QML warnings.
        if (!overlay)
            return nullptr;
        showDownloadDialog(*dialogs, songs);
        // A dialog still closing is replaced once its exit has run.
        if (!spinUntil([&] { return dialogs->isOpen(); }))
            return nullptr;
        // The loader is part of the overlay; its item property is the dialog it has loaded, and
        // that is what callers search in.
        QQuickItem *loader = findItem(overlay, QStringLiteral("dialogContent"));
        return loader ? loader->property("item").value<QQuickItem *>() : nullptr;
    }
    // Taken from the dialog's own property, so the test drives the very object that the QML is
    // bound to.
    static DownloadDialogController *controllerOf(QQuickItem *dialog)
    {
        return dialog->property("controller").value<DownloadDialogController *>();
    }
    QStringList toastMessages()
    {
        QStringList list;
        for (const QVariant &t : toasts->toasts())
            list << t.toMap().value(QStringLiteral("message")).toString();
        return list;
    }
    // Reads the stored group back instead of the one in memory, so it proves that a save took
    // place. It is dereferenced unchecked: call it only after something has been saved.
    Json storedTransform() { return *readSettingsObject(QStringLiteral("transform_settings")); }

    // Declared before settings, whose file path is built from it.
    TempDir files;
    SettingsParts settings{files.filePath(QStringLiteral("preferences.ini"))};
    Registered<Theme> theme{nullptr};
    // Never fired, so no toast expires and toastMessages still lists the earlier ones.
    ManualClock toastTimers;
    // Gets no manual clock, unlike the toasts, which is why open has to spin until a previous
    // dialog's exit is over.
    Registered<DialogHost> dialogs{nullptr};
    Registered<ToastHost> toasts{toastTimers.factory()};
    DownloadParts parts;
    QQuickItem *overlay = nullptr;
};

} // namespace

TEST_F(DownloadDialogTest, ShowsTheSaveFolderAndTheQualitiesHighestFirst)
{
    // Set before the dialog opens, so the chip must take its initial state from the settings.
    settings.settings().transform.lastDownloadAudioQuality = AudioQuality::higher;
    QmlHarness qml;
    QQuickItem *dialog = open(qml, {parts.song(QStringLiteral("1"), QStringLiteral("One"))});
    ASSERT_NE(dialog, nullptr) << qml.warningText().toStdString();
    // Never chosen a folder: the music save directory.
    EXPECT_EQ(findItem(dialog, QStringLiteral("downloadLocation"))->property("text").toString(),
        parts.songsFolder());
    QStringList labels;
    for (const QVariant &q : controllerOf(dialog)->qualities())
        labels << q.toMap().value(QStringLiteral("label")).toString();
    EXPECT_EQ(labels,
        (QStringList{"Lossless (No transcoding)", "Very High (320K)", "High (256K)",
            "Standard (192K)", "Low (128K)"}));
    // A chip's name ends in the position of its quality in the enum, so the test derives the name
    // instead of fixing a number.
    const int higher = enumPosition(AudioQuality::higher);
    EXPECT_TRUE(findItem(dialog, QStringLiteral("qualityChip%1").arg(higher))
                    ->property("checked")
                    .toBool());
    EXPECT_FALSE(findItem(dialog, QStringLiteral("qualityChip0"))->property("checked").toBool());
    qml.screenshot(QStringLiteral("download_dialog"));
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    // Deleted while qml, which loaded it, is still alive.
    delete overlay;
}

TEST_F(DownloadDialogTest, AChosenQualityAndFolderAreStoredAtOnceAndKeptForTheNextOpening)
{
    QmlHarness qml;
    // No songs are needed, since this test never starts a download.
    QQuickItem *dialog = open(qml, {});
    ASSERT_NE(dialog, nullptr) << qml.warningText().toStdString();
    const int low = enumPosition(AudioQuality::low);
    QQuickItem *chip = findItem(dialog, QStringLiteral("qualityChip%1").arg(low));
    QMetaObject::invokeMethod(chip, "clicked");
    EXPECT_TRUE(chip->property("checked").toBool());
    // The quality is stored as its enum position, and it is read back without any wait because the
    // click saves it synchronously.
    EXPECT_EQ(storedTransform()["lastDownloadAudioQuality"], low);
    // A tap on the selected chip keeps it selected.
    QMetaObject::invokeMethod(chip, "clicked");
    EXPECT_TRUE(chip->property("checked").toBool());

    // The picker closed without a folder: the folder stays, an error toast says so.
    DownloadDialogController *controller = controllerOf(dialog);
    // No picker is run here: the test reports its outcome itself, first through locationNotChosen
    // and then through locationChosen.
    EXPECT_TRUE(controller->changeLocation());
    controller->locationNotChosen();
    EXPECT_EQ(toastMessages(), QStringList{QStringLiteral("No download location selected")});
    EXPECT_EQ(controller->location(), parts.songsFolder());

    LogCapture logs;
    // A folder name outside ASCII shows that the path survives the way through the URL, the label,
    // the log and the stored UTF-8 text.
    const QString folder = files.filePath(QStringLiteral("Music/下载"));
    controller->locationChosen(QUrl::fromLocalFile(folder));
    EXPECT_TRUE(logs.contains(QStringLiteral("新的下载位置：") + folder));
    EXPECT_EQ(
        findItem(dialog, QStringLiteral("downloadLocation"))->property("text").toString(), folder);
    EXPECT_EQ(storedTransform()["lastDownloadPath"], folder.toStdString());

    // Dismissed without a download; the next dialog opens with both choices.
    dialogs->close();
    // Cleared in the same step as the delete, so that the next open builds a new overlay in the
    // second harness.
    delete std::exchange(overlay, nullptr);
    QmlHarness again;
    QQuickItem *next = open(again, {});
    ASSERT_NE(next, nullptr) << again.warningText().toStdString();
    EXPECT_EQ(controllerOf(next)->location(), folder);
    EXPECT_EQ(controllerOf(next)->selectedQuality(), low);
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    EXPECT_TRUE(again.warnings.isEmpty()) << again.warningText().toStdString();
    delete overlay;
}

TEST_F(DownloadDialogTest, StartDownloadClosesQueuesWithTheChosenQualityAndStartsTheQueue)
{
    settings.settings().transform.lastDownloadAudioQuality = AudioQuality::high;
    const QList<SongRecord> songs{parts.song(QStringLiteral("1"), QStringLiteral("One")),
        parts.song(QStringLiteral("2"), QStringLiteral("Two"))};
    QmlHarness qml;
    QQuickItem *dialog = open(qml, songs);
    ASSERT_NE(dialog, nullptr) << qml.warningText().toStdString();
    QMetaObject::invokeMethod(findItem(dialog, QStringLiteral("startDownloadButton")), "clicked");
    // The dialog closes within the click, whereas the queueing goes on asynchronously and has to
    // be waited for.
    EXPECT_FALSE(dialogs->isOpen());
    ASSERT_TRUE(spinUntil([&] { return !parts.sent.isEmpty(); }));
    EXPECT_FALSE(toasts->loadingShown());
    EXPECT_EQ(toastMessages(), QStringList{QStringLiteral("Added 2 songs to download queue")});
    // Two songs give one event: the queue is started once for the batch, not once per song.
    ASSERT_EQ(parts.sent.size(), 1);
    // Asserted first, because std::get throws when the variant holds another event.
    ASSERT_TRUE(std::holds_alternative<StartDownloadAudioEvent>(parts.sent.first()));
    EXPECT_FALSE(std::get<StartDownloadAudioEvent>(parts.sent.first()).checkDownloadPlaylist);
    const QList<DownloadTask> tasks = wait(parts.queue->dao().allTasks());
    ASSERT_EQ(tasks.size(), 2);
    for (const DownloadTask &t : tasks)
        EXPECT_EQ(t.quality, AudioQuality::high);

    // Queueing the same songs again counts them, without a second row.
    QQuickItem *again = open(qml, songs);
    ASSERT_NE(again, nullptr);
    QMetaObject::invokeMethod(findItem(again, QStringLiteral("startDownloadButton")), "clicked");
    // The second start event marks the end of the second batch, so the toast and the row count are
    // read only after it.
    ASSERT_TRUE(spinUntil([&] { return parts.sent.size() == 2; }));
    EXPECT_EQ(toastMessages().last(), QStringLiteral("Added 2 songs to download queue"));
    // The toast counts the songs asked for, the table its rows: 2 + 2 requests still leave 2 rows.
    EXPECT_EQ(wait(parts.queue->dao().countTasks()), 2);
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    delete overlay;
}
