// The pages in the TV layout, loaded for real (offscreen) and worked with key events only: the
// settings pages with the entries the TV layout leaves out left out, their rows moved through
// with Up and Down and worked with Enter (a switch, a choice, a page); the TV song card's cells
// and the edges it hands on. Any QML warning fails.
#include "core/i18n/app_locale.h"
#include "core/util/current_instance.h"
#include "pages/now_playing/song_card_actions.h"
#include "service/music_service_hub.h"
#include "service/service_test_support.h"
#include "settings_page_parts.h"
#include "shell/router.h"
#include "shell/theme.h"
#include "shell/tv_mode.h"
#include "shell/version_provider.h"
#include "shell/web_page_link.h"
#include "store/cache/custom_cache_manager.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/manual_clock.h"
#include "support/qml_harness.h"
#include "support/temp_dir.h"
#include "views/background_tasks.h"
#include "views/dialog_host.h"
#include "views/toast_host.h"

#include <QDesktopServices>
#include <QJsonDocument>
#include <QSettings>
#include <QSignalSpy>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

const QString kTvSettingsPages = QStringLiteral("qrc:/Tonvale/Pages/qml/settings/");

// Catches the addresses the app hands to the system's browser.
class TvUrlRecorder : public QObject
{
    Q_OBJECT
public:
    TvUrlRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "handle"); }
    ~TvUrlRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    QList<QUrl> urls;
public Q_SLOTS:
    void handle(const QUrl &url) { urls << url; }
};

// The item and every item above it are visible.
bool tvShown(QQuickItem *item)
{
    for (QQuickItem *i = item; i; i = i->parentItem())
        if (!i->isVisible())
            return false;
    return true;
}

class TvPagesTest : public ::testing::Test, protected SettingsPageParts
{
protected:
    void SetUp() override
    {
        installAppTranslation(QStringLiteral("en"));
        finish(hub->init(&app().musicServer));
        mode.setActive(true);
    }

    AppSettings &app() { return parts.settings(); }
    QJsonObject stored(const char *key)
    {
        QSettings file(dir.filePath(QStringLiteral("preferences.ini")), QSettings::IniFormat);
        return QJsonDocument::fromJson(file.value(QString::fromLatin1(key)).toString().toUtf8())
            .object();
    }
    QQuickItem *showPage(const QString &page, const QVariantMap &properties = {})
    {
        QQuickItem *item
            = qml.showFilling(kTvSettingsPages + page + QStringLiteral(".qml"), properties);
        if (!item)
            return nullptr;
        qml.window.show();
        item->forceActiveFocus();
        return item;
    }
    void press(Qt::Key key)
    {
        QTest::keyPress(&qml.window, key);
        QTest::keyRelease(&qml.window, key);
        QCoreApplication::processEvents();
    }
    // The settings row that holds the keys: its object name.
    QString focusedRow() const
    {
        for (QQuickItem *i = qml.window.activeFocusItem(); i; i = i->parentItem())
            if (i->property("settingsRow").toBool())
                return i->objectName();
        return {};
    }
    // The rows shown, top to bottom, as the key navigation finds them.
    QStringList shownRows(QQuickItem *page) const
    {
        QVariant rows;
        QMetaObject::invokeMethod(page, "focusableRows", Q_RETURN_ARG(QVariant, rows));
        QStringList names;
        for (const QVariant &row : rows.toList())
            names << row.value<QQuickItem *>()->objectName();
        return names;
    }

    TvMode mode{nullptr};
    CurrentInstance<TvMode> modeSlot{mode};
    QmlHarness qml;
};

} // namespace

#include "tv_pages_test.moc"

// What each settings page shows in the TV layout: the rows the key navigation reaches, in
// order, and the picture beside the list.
TEST_F(TvPagesTest, EachSettingsPageLeavesOutWhatTheTvLayoutHasNoUseFor)
{
    app().replayGain.enable = true;
    const struct
    {
        const char *page;
        QStringList shown;
        QStringList absent;
        bool decorated = true;
    } cases[] = {
        {"SettingsPage",
            {"cacheWhenPlayingRow", "maxCacheSizeRow", "onlineQualityRow", "autoDownloadRow",
                "loopPlaybackRow", "playWhenLaunchedRow", "sleepTimerRow", "volumeRow",
                "longAudioRow", "personalizationRow", "gestureRow", "customApiRow", "storageRow",
                "networkRow", "helpRow", "aboutRow"},
            {"libraryListRow", "libraryRow", "connectionRow"}},
        {"ThemeSettingsPage", {"primaryColorRow", "lyricStyleRow", "settingIconRow"},
            {"themeTypeRow", "customBackgroundRow", "coverStyleRow", "powerSaveRow"}},
        {"PersonalizationPage",
            {"themeRow", "homeSuggestionRow", "autoOpenPlayingRow", "musicRoamingRow",
                "keepScreenOnRow", "doubleClickRow"},
            {"lyricsRow", "customContentRow", "showTitleRow"}},
        // The website row is there but off: this build names no website.
        {"AboutPage", {"versionRow", "checkUpdateRow"}, {"feedbackRow"}},
        {"HelpPage", {"syncDataRow", "sendDataRow", "mpvRow", "languageRow"}, {"shortcutsRow"}},
        {"VolumeSettingsPage", {"fadeRow", "replayGainRow", "preferAlbumRow", "preferTrackRow"},
            {"preampReset", "preampSlider"}, false},
        {"OnlineQualityPage", {}, {"dlnaCompatibleRow"}},
    };
    for (const auto &c : cases) {
        const QString name = QString::fromLatin1(c.page);
        SCOPED_TRACE(c.page);
        QQuickItem *page = showPage(name);
        ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
        const QStringList rows = shownRows(page);
        for (const QString &row : c.shown)
            EXPECT_TRUE(rows.contains(row)) << row.toStdString();
        if (name == u"SettingsPage" || name == u"PersonalizationPage") {
            QStringList expected;
            for (const QString &row : c.shown)
                expected << row;
            EXPECT_EQ(rows, expected);
        }
        for (const QString &row : c.absent) {
            QQuickItem *item = findItem(page, row);
            EXPECT_TRUE(!item || !tvShown(item)) << row.toStdString();
        }
        QQuickItem *decoration = findItem(page, QStringLiteral("settingsDecoration"));
        ASSERT_NE(decoration, nullptr);
        EXPECT_EQ(decoration->isVisible(), c.decorated);
        if (c.decorated)
            EXPECT_NEAR(decoration->width(), page->width() / 2, 1);
        qml.screenshot(QStringLiteral("tv_") + name);
        delete page;
    }
    // Outside the TV layout the same page keeps its rows and has no picture.
    mode.setActive(false);
    QQuickItem *page = showPage(QStringLiteral("ThemeSettingsPage"));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(shownRows(page).contains(u"themeTypeRow"));
    EXPECT_FALSE(findItem(page, QStringLiteral("settingsDecoration"))->isVisible());
    delete page;
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
}

// The settings list worked with the keys: the first row takes the focus, Down and Up move, Up
// on the first row is handed on, Enter flips a switch (stored at once), opens a choice (Down
// and Enter pick, the row has the keys again) and opens a page.
TEST_F(TvPagesTest, TheSettingsListIsWorkedWithUpDownAndEnter)
{
    QQuickItem *page = showPage(QStringLiteral("SettingsPage"));
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    QSignalSpy passed(page, SIGNAL(keyPassed(int)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return focusedRow() == u"cacheWhenPlayingRow"; }))
        << focusedRow().toStdString();
    press(Qt::Key_Up);
    ASSERT_EQ(passed.count(), 1);
    EXPECT_EQ(passed.at(0).at(0).toInt(), int(Qt::Key_Up));
    EXPECT_EQ(focusedRow(), u"cacheWhenPlayingRow");

    // Enter on the switch: off, stored; the cache size row goes, so Down skips to the quality.
    ASSERT_TRUE(app().transform.saveWhenStreaming);
    press(Qt::Key_Return);
    EXPECT_FALSE(app().transform.saveWhenStreaming);
    EXPECT_FALSE(
        stored("transform_settings").value(QStringLiteral("saveWhenStreaming")).toBool(true));
    press(Qt::Key_Down);
    EXPECT_EQ(focusedRow(), u"onlineQualityRow");
    press(Qt::Key_Up);
    press(Qt::Key_Return);
    EXPECT_TRUE(app().transform.saveWhenStreaming);

    // The cache size: Enter opens its choice, Down and Enter take the next size (4 GB).
    press(Qt::Key_Down);
    EXPECT_EQ(focusedRow(), u"maxCacheSizeRow");
    ASSERT_EQ(app().transform.downloadLimit, 2);
    press(Qt::Key_Return);
    QQuickItem *menu = findItem(page, QStringLiteral("cacheLimitMenu"));
    ASSERT_NE(menu, nullptr);
    auto *popup = menu->property("popup").value<QObject *>();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->property("opened").toBool(); }));
    qml.screenshot(QStringLiteral("tv_settings_choice"));
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !popup->property("visible").toBool(); }));
    EXPECT_EQ(app().transform.downloadLimit, 4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return focusedRow() == u"maxCacheSizeRow"; }))
        << "the row has the keys again: " << focusedRow().toStdString();

    // Down to the last row scrolls it into sight; Down there stays; Enter opens About.
    for (int i = 0; i < 20; ++i)
        press(Qt::Key_Down);
    EXPECT_EQ(focusedRow(), u"aboutRow");
    QQuickItem *about = findItem(page, QStringLiteral("aboutRow"));
    const auto inSight = [&] {
        const QPointF at = about->mapToItem(page, QPointF(0, 0));
        return at.y() >= 0 && at.y() + about->height() <= page->height() + 1;
    };
    EXPECT_TRUE(QTest::qWaitFor(inSight)) << about->mapToItem(page, QPointF(0, 0)).y();
    press(Qt::Key_Return);
    EXPECT_EQ(router->location(), u"/settings/about");
    EXPECT_EQ(passed.count(), 1);
    qml.screenshot(QStringLiteral("tv_settings_keys"));
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    delete page;
}

// A settings page opened in the TV layout: its header holds the title and the page's text
// buttons only (no back, app-wide or icon buttons); Up from the list reaches the text buttons,
// Down goes back, Enter presses one. Outside the TV layout the header keeps every button.
TEST_F(TvPagesTest, ASettingsPageHeaderHoldsOnlyButtonsTheKeysWork)
{
    router->push(QStringLiteral("/settings/about"));
    ASSERT_TRUE(router->canPop());
    const QStringList appButtons = {QStringLiteral("backButton"), QStringLiteral("settingsButton"),
        QStringLiteral("themeSettingsButton"), QStringLiteral("miniWindowButton")};
    const struct
    {
        const char *page;
        const char *button;
        const char *icon;
        const char *firstRow;
    } cases[] = {
        {"CustomApiPage", "saveButton", nullptr, "preferServerApiRow"},
        {"NetworkSettingsPage", "networkSave", nullptr, "enableProxyRow"},
        // No rows: Up from the page itself reaches the button.
        {"LatestRequestPage", "refreshButton", "refreshIcon", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.page);
        QQuickItem *page = showPage(QString::fromLatin1(c.page));
        ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
        for (const QString &name : appButtons) {
            QQuickItem *item = findItem(page, name);
            EXPECT_TRUE(!item || !tvShown(item)) << name.toStdString();
        }
        if (c.icon) {
            QQuickItem *icon = findItem(page, QString::fromLatin1(c.icon));
            EXPECT_TRUE(!icon || !tvShown(icon)) << c.icon;
        }
        QQuickItem *button = findItem(page, QString::fromLatin1(c.button));
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(tvShown(button));
        QSignalSpy clicked(button, SIGNAL(clicked()));
        if (c.firstRow) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return focusedRow() == QLatin1String(c.firstRow); }))
                << focusedRow().toStdString();
        }
        press(Qt::Key_Up);
        ASSERT_TRUE(button->hasActiveFocus());
        QQuickItem *frame = findItem(page, QStringLiteral("headerButtonFocus"));
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->isVisible() && frame->parentItem() == button);
        qml.screenshot(QStringLiteral("tv_header_") + QString::fromLatin1(c.page));
        press(Qt::Key_Up);
        press(Qt::Key_Right);
        EXPECT_TRUE(button->hasActiveFocus()) << "the only button keeps the keys";
        if (c.firstRow) {
            press(Qt::Key_Down);
            EXPECT_EQ(focusedRow(), QLatin1String(c.firstRow));
            EXPECT_FALSE(frame->isVisible());
            press(Qt::Key_Up);
        }
        EXPECT_EQ(clicked.count(), 0);
        press(Qt::Key_Return);
        EXPECT_EQ(clicked.count(), 1);
        delete page;
    }

    mode.setActive(false);
    QQuickItem *page = showPage(QStringLiteral("LatestRequestPage"));
    ASSERT_NE(page, nullptr);
    for (const char *name : {"backButton", "settingsButton", "miniWindowButton", "refreshIcon"})
        EXPECT_TRUE(tvShown(findItem(page, QString::fromLatin1(name)))) << name;
    delete page;
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
}

// ---- The song card ----

namespace {

QVariantMap tvCardSong(int year)
{
    return {{QStringLiteral("id"), QStringLiteral("s7")},
        {QStringLiteral("title"), QStringLiteral("Morning <b>Tide</b>")},
        {QStringLiteral("album"), QStringLiteral("Shore")},
        {QStringLiteral("albumId"), QStringLiteral("al3")}, {QStringLiteral("year"), year},
        {QStringLiteral("artists"), QStringList{QStringLiteral("Ana"), QStringLiteral("Bo")}},
        {QStringLiteral("coverArtId"), QString()}, {QStringLiteral("serverId"), QString()}};
}

} // namespace

TEST_F(TvPagesTest, ACardWithoutATapStartsOnItsLastRowAndKeepsItsSideEdges)
{
    QQuickItem *card = qml.show(QStringLiteral("qrc:/Tonvale/Pages/qml/tv/SongCard.qml"),
        {{QStringLiteral("item"), tvCardSong(2004)}});
    ASSERT_NE(card, nullptr) << qml.warningText().toStdString();
    card->setSize(QSizeF(260, 400));
    qml.window.show();
    QSignalSpy passed(card, SIGNAL(keyPassed(int)));
    card->forceActiveFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->property("focusRow").toInt() == 3; }));
    EXPECT_EQ(card->property("artistsText").toString(), u"Ana/Bo");
    EXPECT_TRUE(richTextsUnder(card).isEmpty()) << "the title is plain text";
    press(Qt::Key_Left);
    press(Qt::Key_Right);
    EXPECT_EQ(passed.count(), 0) << "the side edges keep the focus";
    press(Qt::Key_Down);
    ASSERT_EQ(passed.count(), 1);
    EXPECT_EQ(passed.at(0).at(0).toInt(), int(Qt::Key_Down));
    // Up twice reaches the title, the top row without a cover to press; Up there leaves.
    press(Qt::Key_Up);
    press(Qt::Key_Up);
    EXPECT_EQ(card->property("focusRow").toInt(), 1);
    EXPECT_EQ(passed.count(), 1);
    press(Qt::Key_Up);
    ASSERT_EQ(passed.count(), 2);
    EXPECT_EQ(passed.at(1).at(0).toInt(), int(Qt::Key_Up));
    // Enter on the title opens the song's information page.
    press(Qt::Key_Return);
    EXPECT_EQ(router->location(), u"/song_info?id=s7");
    qml.screenshot(QStringLiteral("tv_song_card"));
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    delete card;
}

TEST_F(TvPagesTest, ATappableCardStartsOnItsCoverAndHandsOnEveryEdge)
{
    QQuickItem *card = qml.show(QStringLiteral("qrc:/Tonvale/Pages/qml/tv/SongCard.qml"),
        {{QStringLiteral("item"), tvCardSong(1970)}, {QStringLiteral("tappable"), true},
            {QStringLiteral("selected"), true}});
    ASSERT_NE(card, nullptr) << qml.warningText().toStdString();
    card->setSize(QSizeF(260, 400));
    qml.window.show();
    QSignalSpy passed(card, SIGNAL(keyPassed(int)));
    QSignalSpy tapped(card, SIGNAL(tapped()));
    QSignalSpy measured(card, SIGNAL(measured(qreal)));
    card->forceActiveFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->property("focusRow").toInt() == 0; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return measured.count() == 1; }));
    EXPECT_GT(card->property("coverHeight").toReal(), 200);
    EXPECT_TRUE(findItem(card, QStringLiteral("songCardPlayMark"))->isVisible())
        << "a selected, focused cover shows the play mark";
    press(Qt::Key_Return);
    EXPECT_EQ(tapped.count(), 1);
    for (Qt::Key key : {Qt::Key_Up, Qt::Key_Left, Qt::Key_Right})
        press(key);
    ASSERT_EQ(passed.count(), 3);
    // Down to the album: its songs page, "Unknown" for 1970.
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    EXPECT_EQ(card->property("focusRow").toInt(), 2);
    press(Qt::Key_Return);
    ASSERT_TRUE(router->location().startsWith(u"/songs?")) << router->location().toStdString();
    const QUrlQuery query(QUrl(router->location()).query());
    EXPECT_EQ(query.queryItemValue(QStringLiteral("id")), u"al3");
    EXPECT_EQ(
        query.queryItemValue(QStringLiteral("pageSubTitle"), QUrl::FullyDecoded), u"year: Unknown");
    // A smaller card is measured anew; a change of 10 or less is not.
    card->setHeight(card->height() - 8);
    QCoreApplication::processEvents();
    EXPECT_EQ(measured.count(), 1);
    card->setHeight(card->height() - 40);
    ASSERT_TRUE(QTest::qWaitFor([&] { return measured.count() == 2; }));
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    delete card;
}

TEST(SongCardActions, TheAlbumPageNamesTheYearAfter1970Only)
{
    EXPECT_EQ(
        SongCardActions::albumPageInfo(QStringLiteral("a"), QStringLiteral("A"), 1971).pageSubTitle,
        u"year: 1971");
    EXPECT_EQ(
        SongCardActions::albumPageInfo(QStringLiteral("a"), QStringLiteral("A"), 1970).pageSubTitle,
        u"year: Unknown");
    EXPECT_EQ(
        SongCardActions::albumPageInfo(QStringLiteral("a"), QStringLiteral("A"), 0).pageSubTitle,
        u"year: Unknown");
}

// A page of the maker's website: the browser opens it either way; in the TV layout the
// address page shows it as well, for a phone to take it from the screen.
TEST_F(TvPagesTest, AWebPageInTheTvLayoutAlsoShowsItsAddressPage)
{
    TvUrlRecorder browser;
    const QString notes = QStringLiteral("https://tonvale.invalid/docs/versions/latest");
    openWebPageLink(notes);
    EXPECT_EQ(browser.urls, QList<QUrl>{QUrl(notes)});
    ASSERT_TRUE(router->location().startsWith(u"/url_viewer?")) << router->location().toStdString();
    EXPECT_EQ(QUrlQuery(QUrl(router->location()).query())
                  .queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded),
        notes);
    router->pop();
    mode.setActive(false);
    openWebPageLink(notes);
    EXPECT_EQ(browser.urls.size(), 2);
    EXPECT_FALSE(router->canPop()) << "outside the TV layout the browser alone opens it";
    openWebPageLink(QString());
    EXPECT_EQ(browser.urls.size(), 2);
}

// The loading indicator of the TV header names the first task, downloads included, by its
// text or else its kind.
TEST(BackgroundTasksText, TheFirstTaskIsNamedByItsTextOrItsKind)
{
    BackgroundTasks tasks(nullptr);
    EXPECT_EQ(tasks.firstTaskText(), QString());
    BackgroundTask download = BackgroundTask::downloadAudio(true, 3);
    BackgroundTask loading = BackgroundTask::loadingData();
    loading.message = QStringLiteral("Reading albums");
    tasks.setTasks({download, loading});
    EXPECT_EQ(tasks.firstTaskText(), backgroundTaskLabel(download.type));
    EXPECT_EQ(tasks.indicatorText(), u"Reading albums") << "the desktop one skips downloads";
    download.message = QString();
    tasks.setTasks({loading, download});
    EXPECT_EQ(tasks.firstTaskText(), u"Reading albums");
}

// "Update Now" in the TV layout closes the dialog before the notes open; elsewhere it stays.
TEST_F(TvPagesTest, UpdateNowClosesTheDialogInTheTvLayoutOnly)
{
    Registered<VersionProvider> versions{QString(), QStringLiteral("142")};
    versions->setLatest(VersionInfo{QStringLiteral("1.5.0"), 150, {}, {}});
    for (const bool tv : {true, false}) {
        SCOPED_TRACE(tv);
        mode.setActive(tv);
        dialogs->show(DialogContent{QStringLiteral("UpdateDialog"), {}});
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs->isOpen(); }));
        QQuickItem *sheet = qml.show(QStringLiteral("qrc:/Tonvale/Views/qml/UpdateDialog.qml"));
        ASSERT_NE(sheet, nullptr) << qml.warningText().toStdString();
        QMetaObject::invokeMethod(sheet, "action");
        EXPECT_EQ(dialogs->isOpen(), !tv);
        dialogs->close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs->hasContent(); }));
        delete sheet;
    }
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
}
