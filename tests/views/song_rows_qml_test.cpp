// The song-list views loaded for real (offscreen): a screenshot matrix of the rows, the headers,
// the footers and the letter index, and the index drag moving the list.
#include "service/settings/app_settings.h"
#include "shell/theme.h"
#include "shell/theme/theme_colors.h"
#include "support/app_parts.h"
#include "support/qml_harness.h"
#include "views/songs/song_list_controller.h"
#include "views/songs/song_menu_panel.h"
#include "views/songs/song_row_texts.h"
#include "views/toast_host.h"

#include <QMouseEvent>
#include <QPointingDevice>

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

// Only the id and the title follow `n`: tileSong(3) gives id "s3" and title "Song 3", and the
// other fields are the same for every record. A test can therefore set one field and know that it
// alone makes that row look different. The non-zero duration, size and play count are the baseline
// that matrixRows undoes for single rows.
SongRecord tileSong(int n)
{
    Song song;
    song.setOrigin(MusicServerType::navidrome, QStringLiteral("srv"));
    song.id = QStringLiteral("s%1").arg(n);
    song.title = QStringLiteral("Song %1").arg(n);
    song.album = QStringLiteral("Album");
    song.artists = QStringList{QStringLiteral("周杰伦")};
    song.duration = 200;
    song.size = 5'000'000;
    song.bitRate = 320;
    song.suffix = QStringLiteral("flac");
    song.playCount = 1;
    return SongRecord(song);
}

// The rows of the matrix: plain, the current one playing, the current one paused, downloaded,
// favourite, missing, without duration, never played, with a subtitle; then filler rows.
QList<SongRecord> matrixRows(int total)
{
    // `total` has to be at least 9, because rows up to index 8 are changed by position below. The
    // fixture asks for 60, which leaves 51 plain filler rows for scrolling.
    QList<SongRecord> rows;
    for (int i = 0; i < total; ++i)
        rows << tileSong(i);
    rows[0].title = QStringLiteral("七里香");
    // The local info carries the record's own _id as its key, and it has to be filled in before
    // the next line can set the file size through it.
    rows[3].localInfo = LocalSongInfo{rows[3]._id, QStringLiteral("s3.flac")};
    rows[3].localInfo->cachedFileSize = 31'000'000;
    rows[4].starred = QDateTime::currentDateTime();
    rows[5].missing = true;
    rows[5].title = QStringLiteral("Missing song");
    rows[6].size = 0;
    rows[6].duration = 0;
    rows[7].playCount = 0;
    rows[8].subtitle = QStringLiteral("Live");
    return rows;
}

// sendEvent delivers the event before it returns, so a test can read the properties the event
// changed on the very next line. `at` is in window coordinates, the same system mapToScene gives.
void mouse(QQuickWindow &window, QEvent::Type type, QPointF at)
{
    // This is the button state after the event: a release leaves nothing held, while a press and a
    // move report the left button down, which is what makes the moves a drag.
    const Qt::MouseButtons buttons
        = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, window.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier,
        QPointingDevice::primaryPointingDevice());
    QCoreApplication::sendEvent(&window, &event);
}

// Holds two lists for the host: `list` with the 60 matrix rows and `albumList` with a three-song
// album. Each test builds its QmlHarness and host inside its own body and deletes the host at the
// end, so the QML items that point at these controllers are gone before the fixture's members are
// destroyed.
class SongRowsQml : public ::testing::Test
{
protected:
    void SetUp() override
    {
        applyThemeSettings(*theme, ThemeSettings{}, true);
        list.setRows(matrixRows(60));
        // The rows must be set first, since the id is read back from row 1. This list covers the
        // current row that plays; `albumList` below covers the one that is paused.
        list.setCurrent(list.song(1)._id, true);
        QList<SongRecord> album;
        for (int i = 0; i < 3; ++i) {
            SongRecord song = tileSong(20 + i);
            // Gives the tracks 3, 4 and none, all on disc 2, so the album also has a row with a
            // disc but no track number. Both branches spell out the optional type because the
            // conditional operator needs a common type.
            song.track = i == 2 ? std::optional<qint64>() : std::optional<qint64>(i + 3);
            song.discNumber = 2;
            album << song;
        }
        albumList.setAlbumMode(true);
        albumList.setRows(album);
        albumList.setCurrent(album[0]._id, false);
    }
    // Loads the host over both controllers and hands it six letters, A to F, that point at rows 0,
    // 10, up to 50, all inside the 60 rows. The result can be null when the QML fails to load, so
    // callers assert on it and print the collected warnings. The caller deletes the host.
    QQuickItem *showHost(QmlHarness &qml)
    {
        QStringList letters;
        QVariantList rows;
        for (int i = 0; i < 6; ++i) {
            letters << QString(QChar(u'A' + i));
            rows << i * 10;
        }
        return qml.show(testQmlUrl(QStringLiteral("views/qml/SongRowsHost.qml")),
            {{"list", QVariant::fromValue(static_cast<QObject *>(&list))},
                {"albumList", QVariant::fromValue(static_cast<QObject *>(&albumList))},
                {"letters", letters}, {"letterRows", rows}});
    }

    SettingsParts settings;
    Registered<Theme> theme{nullptr};
    SongListController list;
    SongListController albumList;
};

TEST_F(SongRowsQml, TheRowMatrixHeadersAndFooters)
{
    QmlHarness qml;
    QQuickItem *host = showHost(qml);
    ASSERT_NE(host, nullptr) << qml.warnings.join(u'\n').toStdString();
    const QImage shot = qml.grab();
    ASSERT_FALSE(shot.isNull());
    shot.save(screenshotPath(QStringLiteral("song_rows")));

    // The footers: loading, a failed page, the end of the list.
    const struct
    {
        // The name of the host property that holds the footer item, not an object name.
        const char *footer;
        int status;
        bool busy;
        bool error;
        const char *end;
    } footers[] = {{"busyFooter", PagedListStatus::loadingMoreBusying, true, false, ""},
        {"errorFooter", PagedListStatus::error, false, true, ""},
        {"endFooter", PagedListStatus::noMoreLoad, false, false, "No more data"}};
    for (const auto &f : footers) {
        SCOPED_TRACE(f.footer);
        auto *footer = host->property(f.footer).value<QQuickItem *>();
        ASSERT_NE(footer, nullptr);
        EXPECT_EQ(footer->property("status").toInt(), f.status);
        EXPECT_EQ(footer->property("isBusy").toBool(), f.busy);
        EXPECT_EQ(footer->property("isError").toBool(), f.error);
        // An empty `end` means the end text is not checked for that state.
        if (*f.end) {
            EXPECT_EQ(footer->property("endText").toString(), QString::fromUtf8(f.end));
        }
    }
    auto *header = host->property("header").value<QQuickItem *>();
    EXPECT_EQ(header->property("playLabel").toString(), u"Play All");
    // The total comes from the 60 rows set in SetUp and includes the missing song. The suffix
    // brings its own leading space.
    EXPECT_EQ(header->property("suffix").toString(), u" (Total 60)");

    // The current row is shaded; the others are not (x 20: left of every text).
    auto *view = host->property("songView").value<QQuickItem *>();
    const QPointF origin = view->mapToScene(QPointF(0, 0));
    // Rows are 64 high, so this samples 4 pixels in from the left edge and 4 above the bottom of
    // the row: row 1 is read at y = 64 + 60 = 124 below the top of the view. It holds only while
    // the list is scrolled to its start.
    auto rowPixel = [&](int row) {
        return QColor(shot.pixel(int(origin.x()) + 4, int(origin.y()) + row * 64 + 60));
    };
    EXPECT_NE(rowPixel(1), rowPixel(0));
    EXPECT_EQ(rowPixel(0), rowPixel(2));

    // A row opens its menu; a missing song has none.
    QVariant opened;
    // The rows are found among the children of the view's content item, which can hold other items
    // too.
    const QList<QQuickItem *> tiles
        = view->property("contentItem").value<QQuickItem *>()->childItems();
    QQuickItem *plain = nullptr;
    QQuickItem *missing = nullptr;
    for (QQuickItem *tile : tiles) {
        // A property that does not exist reads as an invalid QVariant, and toInt() turns that into
        // 0. Without this filter, an item that has no index could be taken for row 0.
        if (!tile->property("rowKey").isValid() && !tile->property("missing").isValid())
            continue; // not a row
        if (tile->property("index").toInt() == 0)
            plain = tile;
        if (tile->property("index").toInt() == 5)
            missing = tile;
    }
    ASSERT_TRUE(plain && missing);
    // Functions written in QML take and return QVariant, so the arguments and the result must be
    // declared as such or the call is not matched. The result tells whether the menu opened.
    ASSERT_TRUE(QMetaObject::invokeMethod(missing, "open", Q_RETURN_ARG(QVariant, opened),
        Q_ARG(QVariant, QVariant()), Q_ARG(QVariant, QVariant())));
    EXPECT_FALSE(opened.toBool());
    ASSERT_TRUE(QMetaObject::invokeMethod(
        plain, "open", Q_RETURN_ARG(QVariant, opened), Q_ARG(QVariant, 40), Q_ARG(QVariant, 40)));
    EXPECT_TRUE(opened.toBool());
    qml.grab().save(screenshotPath(QStringLiteral("song_row_menu")));
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warnings.join(u'\n').toStdString();
    delete host;
}

TEST_F(SongRowsQml, AlbumRowsShowTheDiscBesideTheTrackNumberAndEveryRowItsDuration)
{
    QmlHarness qml;
    QQuickItem *host = showHost(qml);
    ASSERT_NE(host, nullptr) << qml.warnings.join(u'\n').toStdString();
    // The image itself is dropped; the frame is grabbed before the positions of the items are
    // measured.
    qml.grab();
    const QList<QQuickItem *> badges = findItems(host, QStringLiteral("discBadge"));
    int shown = 0;
    for (QQuickItem *badge : badges) {
        // findItems also returns the badges of rows that show none, and those must not be
        // measured.
        if (!badge->isVisible())
            continue;
        ++shown;
        QQuickItem *label = findItem(badge->parentItem(), QStringLiteral("rowLabel"));
        ASSERT_NE(label, nullptr);
        // Uses the width of the text, not of the label. With a label 40 wide and a number 10 wide,
        // the drawn part starts at (40 - 10) / 2 = 15 and ends at 25, so a badge may cover the
        // label's empty margin but not the digits.
        const QRectF number = label->mapRectToScene(
            QRectF(0, 0, label->property("contentWidth").toDouble(), label->height()));
        // The number is centred in its box: its drawn part is what the badge must leave free.
        const QRectF drawn(
            label->mapToScene(QPointF((label->width() - number.width()) / 2, 0)), number.size());
        const QRectF disc = badge->mapRectToScene(QRectF(0, 0, badge->width(), badge->height()));
        EXPECT_FALSE(disc.intersects(drawn)) << "disc badge over the track number";
    }
    // Keeps the loop from passing just because no badge was visible.
    EXPECT_GE(shown, 2) << "album rows on disc 2";
    QStringList durations;
    for (QQuickItem *text : findItems(host, QStringLiteral("durationText")))
        durations << text->property("text").toString();
    EXPECT_TRUE(durations.contains(songDurationText(list.song(0))))
        << durations.join(' ').toStdString();
    // Rules out that the match above was merely one empty text equal to another.
    EXPECT_FALSE(songDurationText(list.song(0)).isEmpty());
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warnings.join(u'\n').toStdString();
    delete host;
}

TEST_F(SongRowsQml, SelectionModeShowsTheSelectAllBarAndTheActions)
{
    QmlHarness qml;
    QQuickItem *host = showHost(qml);
    ASSERT_NE(host, nullptr) << qml.warnings.join(u'\n').toStdString();
    // The mode is switched on after the host is loaded, so the test also covers the views reacting
    // to a change in the controller.
    list.toggleMultiSelect();
    list.toggleRow(0);
    list.toggleRow(4);
    list.toggleRow(5); // missing: stays unselected
    const QImage shot = qml.grab();
    shot.save(screenshotPath(QStringLiteral("song_rows_selection")));
    EXPECT_TRUE(host->property("selectionBar").value<QQuickItem *>()->isVisible());
    EXPECT_EQ(list.selectedRows(), (QList<int>{0, 4}));
    list.selectAll();
    // Row 5 cannot be selected by toggling, yet the header must still report that everything is
    // selected.
    EXPECT_TRUE(host->property("header").value<QQuickItem *>()->property("allSelected").toBool());
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warnings.join(u'\n').toStdString();
    delete host;
}

TEST_F(SongRowsQml, DraggingAlongTheIndexBarMovesTheList)
{
    QmlHarness qml;
    QQuickItem *host = showHost(qml);
    ASSERT_NE(host, nullptr) << qml.warnings.join(u'\n').toStdString();
    qml.grab();
    auto *bar = host->property("indexBar").value<QQuickItem *>();
    auto *view = host->property("songView").value<QQuickItem *>();
    auto *bubble = host->property("bubble").value<QQuickItem *>();
    // The centre of letter `i` in the window.
    const qreal top = bar->mapToScene(QPointF(0, 0)).y() + (bar->height() - 6 * 18) / 2;
    const qreal x = bar->mapToScene(QPointF(10, 0)).x();
    // Letters are 18 high and the six of them, 108 in all, are centred in the bar. In a bar 300
    // high they start at (300 - 108) / 2 = 96, so letter 0 has its centre at 105 and letter 5 at
    // 195.
    auto letterAt = [&](int i) { return QPointF(x, top + i * 18 + 9); };

    mouse(qml.window, QEvent::MouseButtonPress, letterAt(0));
    EXPECT_EQ(bar->property("highlighted").toInt(), 0);
    QList<int> highlighted;
    QList<double> positions;
    for (int i = 1; i < 6; ++i) {
        mouse(qml.window, QEvent::MouseMove, letterAt(i));
        highlighted << bar->property("highlighted").toInt();
        positions << view->property("contentY").toDouble();
    }
    EXPECT_EQ(highlighted, (QList<int>{1, 2, 3, 4, 5}));
    // Equal neighbours count as sorted, so a list that has reached its end and can scroll no
    // further still passes. The next check makes sure that the first move, to row 10, really
    // scrolled.
    EXPECT_TRUE(std::is_sorted(positions.cbegin(), positions.cend()));
    EXPECT_GT(positions.first(), 0);
    EXPECT_TRUE(bubble->isVisible());
    EXPECT_EQ(bubble->property("letter").toString(), u"F");
    // The bubble is centred on the letter it shows.
    EXPECT_NEAR(bubble->mapToScene(QPointF(0, bubble->height() / 2)).y(), letterAt(5).y(), 1.0);
    // Taken before the release, while the bubble is still on screen.
    const QImage shot = qml.grab();
    shot.save(screenshotPath(QStringLiteral("song_rows_index_drag")));

    mouse(qml.window, QEvent::MouseButtonRelease, letterAt(5));
    // The release clears the highlight to -1, hides the bubble and is counted by the host exactly
    // once, however many moves came before it.
    EXPECT_EQ(bar->property("highlighted").toInt(), -1);
    EXPECT_FALSE(bubble->isVisible());
    EXPECT_EQ(host->property("ends").toInt(), 1);
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warnings.join(u'\n').toStdString();
    delete host;
}

TEST_F(SongRowsQml, TheSongMenuPanel)
{
    QmlHarness qml;
    SongRecord song = tileSong(3);
    song.subtitle = QStringLiteral("Live");
    song.rating = 4;
    song.starred = QDateTime::currentDateTime();
    song.playCount = 0;
    QQuickItem *panel = qml.show(QStringLiteral("qrc:/Tonvale/Views/qml/SongMenuPanel.qml"),
        {{"song", QVariant::fromValue(song)}, {"removable", true}});
    ASSERT_NE(panel, nullptr) << qml.warnings.join(u'\n').toStdString();
    // The panel is loaded on its own, without a host, so the test gives it its size before the
    // grab.
    panel->setSize(QSizeF(420, 360));
    auto *controller = panel->property("controller").value<SongMenuPanelController *>();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->title(), u"Song 3");
    // No service: no played entry; "remove" because the panel was opened removable.
    EXPECT_EQ(controller->entryKeys(),
        (QStringList{"playNext", "add", "remove", "download", "deleteFile", "timer", "speed"}));
    const QImage shot = qml.grab();
    shot.save(screenshotPath(QStringLiteral("song_menu_panel")));
    // Each action draws its icon inside its circle: the middle of the circle holds pixels of
    // the icon colour, not only the circle's fill.
    const QList<QQuickItem *> circles = findItems(panel, QStringLiteral("entryIcon"));
    // One circle per entry: without this, an entry with no circle at all would escape the loop
    // below.
    ASSERT_EQ(circles.size(), controller->entryKeys().size());
    const QColor ink = theme->onSecondaryContainer();
    // Item positions are in logical pixels and the image is in device pixels. At a ratio of 2, a
    // sample at x = 42 is read from column 84.
    const qreal ratio = shot.devicePixelRatio();
    for (QQuickItem *circle : circles) {
        const QPointF centre
            = circle->mapToScene(QPointF(circle->width() / 2, circle->height() / 2));
        int inked = 0;
        for (int dy = -8; dy <= 8; ++dy) {
            for (int dx = -8; dx <= 8; ++dx) {
                const QColor pixel = shot.pixelColor(
                    int((centre.x() + dx) * ratio), int((centre.y() + dy) * ratio));
                // Sums the differences of the three channels, so the softened edges of an icon
                // count too: differences of 20, 20 and 19 make 59 and count as ink, 60 does not.
                if (std::abs(pixel.red() - ink.red()) + std::abs(pixel.green() - ink.green())
                        + std::abs(pixel.blue() - ink.blue())
                    < 60)
                    ++inked;
            }
        }
        // At least 9 of the 17 x 17 = 289 samples must have the icon colour.
        EXPECT_GT(inked, 8) << "a blank circle at " << centre.x() << "," << centre.y();
    }
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warnings.join(u'\n').toStdString();
    delete panel;
}

// Searches depth first, the item itself before its children, and returns the first exact match or
// null. An item without a text property reads as an empty string, so an empty `text` would match
// the first such item.
QQuickItem *findItemWithText(QQuickItem *item, const QString &text)
{
    if (item->property("text").toString() == text)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findItemWithText(child, text))
            return found;
    return nullptr;
}

// Titles, names and messages from a server (or a file's tags) are shown as written: markup in
// them is text, never formatting.
TEST_F(SongRowsQml, ServerTextsShowAsWritten)
{
    QmlHarness qml;
    ToastHost toasts{nullptr};
    // Declared after `toasts`, so it is destroyed before the host it refers to.
    CurrentInstance<ToastHost> toastSlot{toasts};
    SongRecord song = tileSong(1);
    song.title = QStringLiteral("<b>Bold</b> title");
    song.subtitle = QStringLiteral("<i>Live</i>");
    song.album = QStringLiteral("<u>Album</u>");
    song.artists = QStringList{QStringLiteral("<font color=red>Artist</font>")};
    const QString markup = QStringLiteral("<b>Named</b>");
    const struct
    {
        const char *url;
        QVariantMap properties;
    } views[] = {
        {"qrc:/Tonvale/Views/qml/SongMenuPanel.qml", {{"song", QVariant::fromValue(song)}}},
        {"qrc:/Tonvale/Views/qml/CoverCard.qml", {{"title", markup}, {"subtitle", markup}}},
        {"qrc:/Tonvale/Views/qml/ConfirmDialog.qml", {{"title", markup}, {"message", markup}}},
        {"qrc:/Tonvale/Views/qml/ToastLayer.qml", {}},
        {"qrc:/Tonvale/Views/qml/OptionListSheet.qml",
            {{"title", markup}, {"options", QVariantList{QVariantMap{{"label", markup}}}}}},
        {"qrc:/Tonvale/Shell/qml/PageToolbar.qml", {{"title", markup}}},
        {"qrc:/Tonvale/Views/qml/SongListTile.qml",
            {{"index", 0}, {"title", markup}, {"subtitle", markup}, {"label", markup}, {"disc", 1},
                {"badge", markup}, {"artistsAlbum", markup}, {"favourite", false},
                {"downloaded", false}, {"missing", false}, {"unknownDuration", false},
                {"played", false}, {"current", false}, {"playing", false}, {"selected", false},
                {"durationText", markup}}},
    };
    // Both toasts are raised before any view is loaded, so the toast layer has to show toasts that
    // already exist when it is created.
    toasts.showErrorToast(QStringLiteral("Server said <b>no</b>"));
    toasts.showNotice(QStringLiteral("<i>notice</i>"));
    for (const auto &view : views) {
        SCOPED_TRACE(view.url);
        QQuickItem *item = qml.show(QString::fromLatin1(view.url), view.properties);
        ASSERT_NE(item, nullptr) << qml.warnings.join(u'\n').toStdString();
        item->setSize(QSizeF(420, 360));
        // Lets pending events run after the resize, before the texts are inspected.
        QCoreApplication::processEvents();
        EXPECT_TRUE(richTextsUnder(item).isEmpty())
            << richTextsUnder(item).join(u'|').toStdString();
        // The toast layer gets its text from the toast host and not from properties. An empty
        // layer would pass the check above, so the message is looked up with its tags intact.
        if (QString::fromLatin1(view.url).endsWith(u"ToastLayer.qml")) {
            EXPECT_NE(findItemWithText(item, QStringLiteral("Server said <b>no</b>")), nullptr);
        }
        delete item;
    }
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warnings.join(u'\n').toStdString();
}

TEST_F(SongRowsQml, CoverCardsFolderRowsAndReorderRows)
{
    QmlHarness qml;
    QQuickItem *host = qml.show(testQmlUrl(QStringLiteral("views/qml/SmallRowsHost.qml")));
    ASSERT_NE(host, nullptr) << qml.warnings.join(u'\n').toStdString();
    const QImage shot = qml.grab();
    shot.save(screenshotPath(QStringLiteral("small_rows")));
    // Only the ranks 1 to 3 get their badge: the badge of rank 1 reaches past the cover.
    auto *one = host->property("rankOne").value<QQuickItem *>();
    auto *four = host->property("rankFour").value<QQuickItem *>();
    // The point lies 2 pixels to the right of the cover and 2 below its top. For rank 1 the
    // overhanging badge paints it in the error colour; for rank 4 the plain surface must show
    // through.
    const QPointF oneCorner = one->mapToScene(QPointF(one->width() + 2, 2));
    const QPointF fourCorner = four->mapToScene(QPointF(four->width() + 2, 2));
    EXPECT_EQ(QColor(shot.pixel(oneCorner.toPoint())), theme->error());
    EXPECT_EQ(QColor(shot.pixel(fourCorner.toPoint())), theme->surface());
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warnings.join(u'\n').toStdString();
    delete host;
}

} // namespace
