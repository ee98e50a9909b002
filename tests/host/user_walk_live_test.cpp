// A walk through the running app as a person would take it: the real start-up on fresh folders
// and a private session bus, the login through the login page's controls against the real
// Subsonic peer, the first sync, then every route of the route table, every sidebar entry,
// every toolbar button, every entry of the song menu and the song selection bar, and each
// dialog they open.
//
// The cases (each in a process of its own):
// - InEnglish and InChinese (Simplified) walk the whole app. On the way each switches the
//   language on the help page to one more (Spanish, Traditional Chinese) and back, and at the
//   end walks the genres, radio and music bar pages once more in it.
// - InTraditionalChinese and InSpanish are the lighter passes: the login, the first sync, the
//   home page and every route of the route table, each checked, its texts checked against the
//   language and shot, with every dialog that opens on the way.
//
// It fails when a route shows no page, when a
// dialog the code opens has no QML file, on any QML warning, and when a text on screen is not in
// the language chosen. Screenshots of every page and dialog go to <build>/walk/<language>/.
//
// Adding a page: when it needs more than its
// location (an extra object, a query, parts it must show), give it a row in `pageChecks()`.
// A new view file that nothing opens fails the walk too: open it from a page, or (until its
// page lands) list it in `kUnreachedViews`.
#include "app/application.h"
#include "core/event_bus/app_event_bus.h"
#include "core/i18n/app_locale.h"
#include "core/log/app_logger.h"
#include "pages/library/artists/artist_info_controller.h"
#include "pages/settings/connection_lines_controller.h"
#include "playback/audio_queue_manager.h"
#include "playback/mpv/mpv_audio_player.h"
#include "playback/player_manager.h"
#include "service/model/list_filter.h"
#include "service/music_service_hub.h"
#include "service/settings/app_settings.h"
#include "shell/login_page_switch.h"
#include "shell/music_bar/music_bar_model.h"
#include "shell/route_table.h"
#include "shell/router.h"
#include "shell/sidebar/sidebar.h"
#include "shell/sidebar/sidebar_entries.h"
#include "shell/theme.h"
#include "shell/tv_mode.h"
#include "shell/version_provider.h"
#include "shell/window/window_bloc.h"
#include "store/background/background_task_bloc.h"
#include "store/music_service_ext.h"
#include "store/tables/song_table.h"
#include "support/coro.h"
#include "support/fresh_folders.h"
#include "support/manual_clock.h"
#include "support/private_session_bus.h"
#include "support/supysonic_peer.h"
#include "support/test_http_server.h"
#include "support/test_tls.h"
#include "views/dialog_host.h"
#include "views/menus/context_menu.h"
#include "views/songs/song_context_menu.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QUrlQuery>
#include <QXmlStreamReader>

#include <cstdio>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>

namespace {

// The dialogs the code opens whose view is not built yet (an empty sheet shows). Take one out
// when its file lands.
const QStringList kDialogsToBuild{};

// The view files of Tonvale.Views that no page, sheet or menu of the walk shows yet. Take a
// view out when a page uses it; a new view nothing shows fails the walk.
const QStringList kUnreachedViews{};

// Views the app shows that the walk does not reach yet (a running task, a folder list, the
// mini window, a sort sheet, a playing song's devices, the mobile-data question, the auto-play
// prompt after a start with a restored queue, the rows of the playlists' custom order, which
// show only when the server holds a playlist at the walk's sync): shown by
// their own tests. The walk
// does not fail when it reaches one of them; take one out once it always does.
const QStringList kViewsTheWalkMisses{
    QStringLiteral("AutoPlayDialog"),
    QStringLiteral("BackgroundTaskPanel"),
    QStringLiteral("DialogSheet"),
    QStringLiteral("FolderRow"),
    QStringLiteral("MobileDataPromptDialog"),
    QStringLiteral("OptionListSheet"),
    QStringLiteral("OutputDevicePickerSheet"),
    QStringLiteral("ReorderableRow"),
    QStringLiteral("TransportControls"),
};

// Texts known to show in English in the Chinese window, to be mended where they are made.
const QStringList kTextsToTranslate{};

// Items that show what a file or a server wrote (the log, the latest request).
// The lyric style's sample lyrics (a song and its translation) are content as well.
const QStringList kContentTexts{
    QStringLiteral("logText"), QStringLiteral("sectionText"), QStringLiteral("sampleLyricLine")};

// Texts of the peer's library (tests/support/peers): shown as the server sends them.
// "李" is the artist's initial on its picture.
const QStringList kLibraryTexts{QStringLiteral("晨光"), QStringLiteral("李明"),
    QStringLiteral("早晨"), QStringLiteral("流行"), QStringLiteral("李")};

// What a page needs beyond its location, and what it must show.
struct PageCheck
{
    QString location; // empty: the route's pattern with its parameters filled in
    std::function<QVariant(Application &)> extra; // the extra object a caller hands over
    QStringList shows; // object names the page must show
    // A ":id" route opened for the library in use, not for a plain value.
    bool currentLibrary = false;
};

std::map<QString, PageCheck> pageChecks()
{
    const auto lines = [](Application &app) {
        auto *controller = new ConnectionLinesController(app.router());
        controller->setServerId(app.settings().musicServer.currentServerId.value_or(QString()));
        return QVariant::fromValue<QObject *>(controller);
    };
    std::map<QString, PageCheck> checks;
    checks[QStringLiteral("/songs")] = {{}, {}, {QStringLiteral("songListPage")}};
    checks[QStringLiteral("/downloads")]
        = {{}, {}, {QStringLiteral("downloadManagePage"), QStringLiteral("downloadToolbar")}};
    checks[QStringLiteral("/settings/libraries/hosts")]
        = {{}, lines, {QStringLiteral("connectionLinesPage"), QStringLiteral("addLineButton")}};
    checks[QStringLiteral("/settings/host/edit")] = {QStringLiteral("/settings/host/edit"), lines,
        {QStringLiteral("connectionEditPage"), QStringLiteral("lineUrlField")}};
    checks[QStringLiteral("/settings/helps/hotkeys")] = {{}, {}, {QStringLiteral("hotkeysPage")}};
    checks[QStringLiteral("/settings/libraries")]
        = {{}, {}, {QStringLiteral("libraryListPage"), QStringLiteral("usingLabel")}};
    checks[QStringLiteral("/settings/libraries/:id")] = {{}, {},
        {QStringLiteral("libraryInfoPage"), QStringLiteral("songsRow"),
            QStringLiteral("deleteLibraryRow")},
        true};
    checks[QStringLiteral("/settings/libraries/:id/nickname")]
        = {{}, {}, {QStringLiteral("libraryAliasPage"), QStringLiteral("aliasField")}, true};
    checks[QStringLiteral("/settings/libraries/:id/password")]
        = {{}, {}, {QStringLiteral("libraryPasswordPage"), QStringLiteral("passwordField")}, true};
    checks[QStringLiteral("/artists")]
        = {{}, {}, {QStringLiteral("artistsPage"), QStringLiteral("artistIndexBar")}};
    checks[QStringLiteral("/albumArtists")] = {{}, {}, {QStringLiteral("artistsPage")}};
    checks[QStringLiteral("/url_viewer")]
        = {QStringLiteral("/url_viewer?url=http%3A%2F%2F127.0.0.1%2F"), {},
            {QStringLiteral("urlViewerPage"), QStringLiteral("qrCode")}};
    checks[QStringLiteral("/lyrics/search")]
        = {{}, {}, {QStringLiteral("switchLyricsPage"), QStringLiteral("switchLyricsTitle")}};
    checks[QStringLiteral("/lyrics_info")]
        = {{}, {}, {QStringLiteral("lyricTextPage"), QStringLiteral("lyricTextScroll")}};
    // Pages whose callers hand over an object: a plain one stands in until the page lands.
    const auto some = [](Application &) { return QVariant(QVariantMap{}); };
    checks[QStringLiteral("/genres")] = {{}, {}, {QStringLiteral("genresPage")}};
    checks[QStringLiteral("/radio")] = {{}, {}, {QStringLiteral("radioPage")}};
    checks[QStringLiteral("/genres/detail")] = {{},
        [](Application &) {
            return QVariant(QVariantMap{{QStringLiteral("itemId"), QStringLiteral("Rock")},
                {QStringLiteral("title"), QStringLiteral("Rock")}});
        },
        {QStringLiteral("genreDetailPage")}};
    // Data another device sent: a server and network settings with a proxy.
    checks[QStringLiteral("/data_transfer")] = {{},
        [](Application &) {
            return QVariant(QStringLiteral(
                R"({"network":{"enableProxy":true,"proxyAddress":"192.168.1.9:3128"},"servers":[)"
                R"({"id":"walk-1","serverType":1,"nickname":"Living Room","username":"ana",)"
                R"("hosts":[{"url":"http://192.168.1.7:4533"}],)"
                R"("credentials":[{"username":"ana","password":"pw"}]}]})"));
        },
        {QStringLiteral("dataTransferPage"), QStringLiteral("networkRow"),
            QStringLiteral("serverRow_walk-1")}};
    checks[QStringLiteral("/qrcode/services")]
        = {{}, {}, {QStringLiteral("qrCodeServicesPage"), QStringLiteral("friendlyName")}};
    checks[QStringLiteral("/qrcode/scanners")]
        = {{}, {}, {QStringLiteral("qrCodeScannerPage"), QStringLiteral("pasteButton")}};
    // A group's detail with no songs named: its notice alone.
    checks[QStringLiteral("/duplicate_detail")] = {
        {}, some, {QStringLiteral("duplicateDetailPage"), QStringLiteral("duplicateDetailNotice")}};
    // Without an artist in its query the tool finds no groups.
    checks[QStringLiteral("/duplicate_detection")]
        = {{}, {}, {QStringLiteral("duplicateGroupPage"), QStringLiteral("duplicateGroupsEmpty")}};
    checks[QStringLiteral("/text_viewer")]
        = {QStringLiteral("/text_viewer?title=Walk&text=A%20long%20text"), {},
            {QStringLiteral("textViewerPage"), QStringLiteral("textViewerBody")}};
    // An artist as the artists page hands it over.
    checks[QStringLiteral("/artist_info")] = {{},
        [](Application &) {
            return QVariant(QVariantMap{{QStringLiteral("itemId"), QStringLiteral("walk")},
                {QStringLiteral("name"), QStringLiteral("Walk")}});
        },
        {QStringLiteral("artistInfoPage"), QStringLiteral("artistAlbumsTab")}};
    checks[QStringLiteral("/select_artist")] = {{}, {}, {QStringLiteral("selectArtistPage")}};
    // Without an artist in its query the tool lists nothing but its tip.
    checks[QStringLiteral("/unorganized_detail")]
        = {{}, {}, {QStringLiteral("unorganizedSongsPage"), QStringLiteral("unorganizedTip")}};
    return checks;
}

// The location of a route: parameters filled in with plain values, ":id" with `library` when
// one is given.
QString locationOf(const RouteDefinition &route, const QString &library = {})
{
    QStringList parts;
    for (const QString &segment : route.path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        parts << (segment == QLatin1String(":id") && !library.isEmpty() ? library
                : segment.startsWith(QLatin1Char(':'))                  ? QStringLiteral("walk")
                                                                        : segment);
    return QLatin1Char('/') + parts.join(QLatin1Char('/'));
}

QString buildFolder()
{
    // TONVALE_SUPYSONIC_ENV is <build>/supysonic/env.
    return QFileInfo(QFileInfo(QStringLiteral(TONVALE_SUPYSONIC_ENV)).absolutePath())
        .absolutePath();
}

// The messages of a translation file: source -> translation ("" when unfinished).
QHash<QString, QString> readTranslations(const QString &path)
{
    QHash<QString, QString> out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    QXmlStreamReader xml(&file);
    QString source;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            const bool unfinished
                = xml.attributes().value(QLatin1String("type")) == QLatin1String("unfinished");
            QString text;
            // Plural forms: the first one stands for all.
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isCharacters())
                    text += xml.text();
                if (xml.isEndElement() && xml.name() == QLatin1String("translation"))
                    break;
            }
            text = text.trimmed();
            if (!out.contains(source) || !out.value(source).isEmpty())
                out.insert(source, unfinished ? QString() : text);
        }
    }
    return out;
}

// Qt's warnings while the walk runs (the app's own handler passes them on to this one).
QStringList *g_warnings = nullptr;
QtMessageHandler g_previous = nullptr;
void recordWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // An app of an earlier test in this process left its handler in front, passing on to this
    // one: the second call in a row only prints.
    // Set, not cleared, at the start: an initialised thread-local lies in the data that the
    // loader maps as is (mold can leave an empty one's block on an unmapped page).
    thread_local bool outside = true;
    if (!outside) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        return;
    }
    outside = false;
    const auto leave = qScopeGuard([] { outside = true; });
    if (g_warnings && (type == QtWarningMsg || type == QtCriticalMsg)) {
        const QString category = QString::fromLatin1(context.category ? context.category : "");
        if (category.startsWith(QLatin1String("qml")) || category.startsWith(QLatin1String("js"))
            || message.contains(QLatin1String(".qml:")))
            g_warnings->append(message);
    }
    if (g_previous)
        g_previous(type, context, message);
}

// Where the walk's time goes: the harness's parts (settling, grabbing, saving, the checks) add
// their wall time here, printed when a walk ends.
struct WalkTimeBucket
{
    qint64 ns = 0;
    int count = 0;
};
std::map<std::string, WalkTimeBucket> g_walkTimes;
class WalkTimed
{
public:
    explicit WalkTimed(const char *bucket)
        : m_bucket(bucket)
    {
        m_clock.start();
    }
    ~WalkTimed()
    {
        WalkTimeBucket &b = g_walkTimes[m_bucket];
        b.ns += m_clock.nsecsElapsed();
        ++b.count;
    }

private:
    const char *m_bucket;
    QElapsedTimer m_clock;
};
std::string walkTimesReport()
{
    std::string out;
    for (const auto &[name, b] : g_walkTimes)
        out += "  " + name + ": " + std::to_string(b.ns / 1000000) + " ms in "
            + std::to_string(b.count) + "\n";
    return out;
}

class UserWalk
{
public:
    UserWalk(Application &app, QString language)
        : m_app(app)
        , m_language(std::move(language))
        , m_shots(buildFolder() + QStringLiteral("/walk/") + m_language)
    {
        QDir(m_shots).removeRecursively();
        QDir().mkpath(m_shots);
        // The translations of the walk's language (the Chinese ones for the English walk).
        const QString file = m_language == QLatin1String("en") ? QStringLiteral("zh") : m_language;
        m_zh = readTranslations(
            QStringLiteral(TONVALE_TEST_SOURCE_DIR "/../src/i18n/tonvale_%1.ts").arg(file));
    }

    QQuickWindow *window() const { return m_app.mainWindow(); }
    QStringList findings;
    QStringList untranslated;
    QStringList emptyDialogs;
    QSet<QString> seenTypes;
    QStringList dialogsSeen;
    // Off while the walk answers a dialog itself (the privacy consent of the login).
    bool dismissDialogs = true;
    // How long no frame follows before the window counts as still.
    static constexpr qint64 kQuietMs = 30;

    ~UserWalk() { m_savers.waitForDone(); }

    // Lets the event loop run until what changed is on screen and has come to rest: a frame, and
    // then none for a moment (a still scene asks for none after the one requested here; an
    // animation asks for one every few ms, up to the limit).
    void settle()
    {
        QQuickWindow *w = window();
        if (!w)
            return;
        WalkTimed timed("settle");
        int frames = 0;
        QElapsedTimer sinceFrame;
        sinceFrame.start();
        const auto connection = QObject::connect(w, &QQuickWindow::frameSwapped, [&] {
            ++frames;
            sinceFrame.restart();
        });
        QCoreApplication::processEvents();
        w->requestUpdate();
        {
            WalkTimed frameTime("settle.frames");
            spinUntil([&] { return frames >= 1 && sinceFrame.elapsed() >= kQuietMs; }, 100);
        }
        QObject::disconnect(connection);
        {
            WalkTimed typeTime("settle.types");
            noteTypes(w->contentItem());
        }
        noteDialog();
    }

    // The item of that object name that is on screen, else null.
    QQuickItem *find(const QString &name) const
    {
        WalkTimed timed("find");
        QQuickItem *found = nullptr;
        visit(window()->contentItem(), [&](QQuickItem *item) {
            if (!found && item->objectName() == name && shown(item))
                found = item;
        });
        return found;
    }

    bool find(QQuickItem *item) const { return shown(item); }

    bool click(QQuickItem *item)
    {
        if (!item || !item->isEnabled())
            return false;
        WalkTimed timed("click");
        // A press on a list that still moves only stops it.
        spinUntil(
            [&] {
                for (QQuickItem *i = item->parentItem(); i; i = i->parentItem())
                    if (i->property("moving").toBool())
                        return false;
                return true;
            },
            2000);
        const bool hasSignal = item->metaObject()->indexOfSignal("clicked()") >= 0;
        std::optional<QSignalSpy> clicked;
        if (hasSignal)
            clicked.emplace(item, SIGNAL(clicked()));
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        // A button inside a Flickable does not always take a synthetic click (the Flickable
        // filters the press): then it is pressed as a keyboard user would.
        if (clicked && clicked->isEmpty()) {
            item->forceActiveFocus();
            QTest::keyClick(window(), Qt::Key_Space);
        }
        if (clicked && clicked->isEmpty())
            QMetaObject::invokeMethod(item, "clicked");
        settle();
        return true;
    }
    bool click(const QString &name) { return click(find(name)); }

    // Scrolls the list that holds the item of that name until the item is in view, as a
    // person scrolls to a row below the fold; then clicks it.
    bool scrollToAndClick(const QString &name)
    {
        QQuickItem *target = nullptr;
        visit(window()->contentItem(), [&](QQuickItem *item) {
            if (!target && item->objectName() == name && item->isVisible())
                target = item;
        });
        if (!target)
            return false;
        for (QQuickItem *i = target->parentItem(); i; i = i->parentItem()) {
            if (!i->property("contentY").isValid() || !i->property("contentHeight").isValid())
                continue;
            auto *content = i->property("contentItem").value<QQuickItem *>();
            if (!content)
                continue;
            const qreal y = target->mapToItem(content, QPointF(0, 0)).y();
            const qreal most
                = std::max<qreal>(0, i->property("contentHeight").toReal() - i->height());
            i->setProperty("contentY", std::clamp<qreal>(y - i->height() / 3, 0, most));
            break;
        }
        settle();
        return click(find(name));
    }

    void shoot(const QString &name)
    {
        settle();
        WalkTimed timed("shoot");
        const QImage shot = [&] {
            WalkTimed grabTime("shoot.grab");
            return window()->grabWindow();
        }();
        QString file = name;
        file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]+")), QStringLiteral("_"));
        const QString path = QStringLiteral("%1/%2-%3.png")
                                 .arg(m_shots)
                                 .arg(++m_shotCount, 3, 10, QChar(u'0'))
                                 .arg(file);
        // Saved on a thread of the walk's while it goes on (light compression: it saves many).
        m_savers.start([shot, path] { shot.save(path, "PNG", 80); });
    }

    // The page on top of the stack.
    QQuickItem *currentPage() const
    {
        QQuickItem *stack = find(QStringLiteral("pageStack"));
        return stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
    }

    // Every text on screen, checked against the language of the walk; what a file or a
    // server wrote (the log, a request) is shown as it stands.
    void checkTexts(const QString &where, QQuickItem *root = nullptr)
    {
        WalkTimed timed("checkTexts");
        visit(root ? root : window()->contentItem(), [&](QQuickItem *item) {
            QStringList texts;
            for (const char *property : {"text", "placeholderText", "title"}) {
                const QVariant value = item->property(property);
                if (value.typeId() == QMetaType::QString && !value.toString().trimmed().isEmpty())
                    texts << value.toString();
            }
            if (texts.isEmpty() || !shown(item) || kContentTexts.contains(item->objectName()))
                return;
            for (const QString &text : texts)
                checkText(text, where);
        });
    }

    // An open dialog: its file exists, its texts are in the language, a screenshot, then it
    // is dismissed as a person would (nothing chosen).
    void noteDialog()
    {
        DialogHost *host = m_app.dialogHost();
        if (!host || !host->hasContent() || m_inDialog || !dismissDialogs)
            return;
        m_inDialog = true;
        WalkTimed timed("dialog");
        const QUrl url = host->contentUrl();
        const QString name = host->content()->view;
        dialogsSeen << name;
        if (url.scheme() == QLatin1String("qrc") && !QFile::exists(QLatin1Char(':') + url.path()))
            emptyDialogs << name;
        spinUntil([&] { return host->isVisible(); }, 2000);
        settle();
        // The page under it is checked on its own.
        checkTexts(QStringLiteral("dialog ") + name, find(QStringLiteral("dialogOverlay")));
        shoot(QStringLiteral("dialog-") + name);
        host->close();
        spinUntil([&] { return !host->hasContent(); }, 3000);
        m_inDialog = false;
        settle();
    }

    void visit(QQuickItem *item, const std::function<void(QQuickItem *)> &f) const
    {
        if (!item)
            return;
        f(item);
        for (QQuickItem *child : item->childItems())
            visit(child, f);
    }

private:
    // Visible, not faded out, and inside the window and its clipping parents (not slid off).
    static bool shown(QQuickItem *item)
    {
        for (QQuickItem *i = item; i; i = i->parentItem())
            if (!i->isVisible() || i->opacity() <= 0.0)
                return false;
        if (item->width() <= 0 || item->height() <= 0 || !item->window())
            return false;
        QRectF area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        area &= QRectF(0, 0, item->window()->width(), item->window()->height());
        for (QQuickItem *i = item->parentItem(); i && !area.isEmpty(); i = i->parentItem())
            if (i->clip())
                area &= i->mapRectToScene(QRectF(0, 0, i->width(), i->height()));
        return !area.isEmpty();
    }

    // The types of what is on the window: every item of the visual tree (a tree: each item is
    // reached once, from its visual parent) and the objects that are no items under each one
    // (pop-ups, models, handlers) with theirs.
    void noteTypes(QQuickItem *item)
    {
        if (!item)
            return;
        noteKind(item->metaObject());
        for (QObject *child : item->children())
            if (!child->isQuickItemType())
                noteObjectTypes(child);
        const QList<QQuickItem *> children = item->childItems();
        for (QQuickItem *child : children)
            noteTypes(child);
    }
    void noteObjectTypes(QObject *object)
    {
        noteKind(object->metaObject());
        for (QObject *child : object->children())
            if (!child->isQuickItemType())
                noteObjectTypes(child);
    }

    // The QML type of a kind of object and the types it is based on, once for each kind.
    void noteKind(const QMetaObject *own)
    {
        // Most objects are of a kind met a moment ago: a small table answers before the set.
        const std::pair<const QMetaObject *, const char *> kind{own, own->className()};
        auto &recent = m_recentKinds[(quintptr(own) >> 4) % m_recentKinds.size()];
        if (recent == kind)
            return;
        recent = kind;
        if (m_notedKinds.contains(kind))
            return;
        m_notedKinds.insert(kind);
        for (const QMetaObject *meta = own; meta; meta = meta->superClass()) {
            const QString className = QString::fromLatin1(meta->className());
            const qsizetype mark = className.indexOf(QLatin1String("_QMLTYPE_"));
            if (mark > 0)
                seenTypes.insert(className.left(mark));
        }
    }

    static bool hasCjk(const QString &text)
    {
        for (const QChar c : text)
            if (c.unicode() >= 0x3400 && c.unicode() <= 0x9fff)
                return true;
        return false;
    }
    static bool hasWord(const QString &text)
    {
        static const QRegularExpression word(QStringLiteral("[A-Za-z]{3,}"));
        return word.match(text).hasMatch();
    }

    void checkText(const QString &raw, const QString &where)
    {
        const QString text = raw.trimmed();
        if (text.isEmpty())
            return;
        for (const QString &library : kLibraryTexts)
            if (text.contains(library))
                return;
        QString fault;
        if (m_language == QLatin1String("en")) {
            if (hasCjk(text))
                fault = QStringLiteral("Chinese text in the English window");
        } else if (m_zh.contains(text) && hasWord(text)) {
            const QString zh = m_zh.value(text);
            if (zh.isEmpty())
                fault = QStringLiteral("no translation");
            else if (zh != text)
                fault = QStringLiteral("shown in English");
        }
        if (!fault.isEmpty() && !kTextsToTranslate.contains(text)) {
            const QString line = QStringLiteral("\"%1\" (%2, %3)").arg(text, fault, where);
            if (!m_untranslatedTexts.contains(text)) {
                m_untranslatedTexts.insert(text);
                untranslated << line;
            }
        }
    }

    Application &m_app;
    QString m_language;
    QString m_shots;
    QHash<QString, QString> m_zh;
    QSet<QString> m_untranslatedTexts;
    int m_shotCount = 0;
    bool m_inDialog = false;
    QSet<std::pair<const QMetaObject *, const char *>> m_notedKinds;
    std::array<std::pair<const QMetaObject *, const char *>, 1024> m_recentKinds{};
    QThreadPool m_savers;
};

QStringList viewFiles()
{
    QStringList out;
    QDirIterator it(QStringLiteral(":/Tonvale/Views/qml"), {QStringLiteral("*.qml")});
    while (it.hasNext())
        out << QFileInfo(it.next()).completeBaseName();
    out.sort();
    return out;
}

// A call of the server's API as its admin (the walk's own station): the answer's body.
QByteArray walkServerCall(const SupysonicPeer &peer, const QString &method,
    const QList<std::pair<QString, QString>> &values)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("u"), peer.user);
    query.addQueryItem(QStringLiteral("p"), peer.password);
    query.addQueryItem(QStringLiteral("c"), QStringLiteral("tonvale-walk"));
    query.addQueryItem(QStringLiteral("f"), QStringLiteral("json"));
    for (const auto &[key, value] : values)
        query.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    QProcess curl;
    curl.start(QStringLiteral("curl"),
        {QStringLiteral("-sf"), QStringLiteral("--noproxy"), QStringLiteral("*"),
            peer.baseUrl + QStringLiteral("/rest/") + method + QLatin1Char('?')
                + query.toString(QUrl::FullyEncoded)});
    if (!curl.waitForFinished(30000))
        return {};
    return curl.readAllStandardOutput();
}

// A station of the walk alone on the shared server, streamed by a loopback server of the walk
// (a real MP3 file); deleted again when the walk ends.
class WalkStation
{
public:
    WalkStation(const SupysonicPeer &peer, const QString &name)
        : m_peer(peer)
        , name(name)
    {
        const QString path = m_dir.filePath(QStringLiteral("station.mp3"));
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
            {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                QStringLiteral("-i"), QStringLiteral("sine=frequency=330:duration=30"), path});
        QFile file(path);
        if (!ffmpeg.waitForFinished(30000) || ffmpeg.exitCode() != 0
            || !file.open(QIODevice::ReadOnly))
            return;
        stream.on(QStringLiteral("/station.mp3"),
            TestHttpServer::Response{200, file.readAll(), "audio/mpeg", {}});
        streamUrl = stream.url(QStringLiteral("/station.mp3")).toString();
        walkServerCall(m_peer, QStringLiteral("createInternetRadioStation"),
            {{QStringLiteral("name"), name}, {QStringLiteral("streamUrl"), streamUrl},
                {QStringLiteral("homepageUrl"), stream.url(QStringLiteral("/")).toString()}});
        const QJsonArray all = QJsonDocument::fromJson(
            walkServerCall(m_peer, QStringLiteral("getInternetRadioStations"), {}))
                                   .object()
                                   .value(QStringLiteral("subsonic-response"))
                                   .toObject()
                                   .value(QStringLiteral("internetRadioStations"))
                                   .toObject()
                                   .value(QStringLiteral("internetRadioStation"))
                                   .toArray();
        for (const QJsonValue &station : all)
            if (station.toObject().value(QStringLiteral("name")).toString() == name)
                m_id = station.toObject().value(QStringLiteral("id")).toString();
    }
    ~WalkStation()
    {
        if (!m_id.isEmpty())
            walkServerCall(m_peer, QStringLiteral("deleteInternetRadioStation"),
                {{QStringLiteral("id"), m_id}});
    }
    bool created() const { return !m_id.isEmpty(); }

private:
    const SupysonicPeer &m_peer;
    QTemporaryDir m_dir;
    QString m_id;

public:
    TestHttpServer stream;
    QString name;
    QString streamUrl;
};

// The first item of that object name on screen whose property holds that value.
QQuickItem *findShownWith(
    UserWalk &walk, const QString &objectName, const char *property, const QString &value)
{
    QQuickItem *found = nullptr;
    walk.visit(walk.window()->contentItem(), [&](QQuickItem *item) {
        if (!found && item->objectName() == objectName && item->property(property) == value
            && walk.find(item))
            found = item;
    });
    return found;
}

// Genres and radio as a user reaches them: the sidebar's genres, the Rock tile, a song of the
// genre played; the sidebar's radio, the walk's station and its menu, the station played from
// its stream. The texts of these pages are checked (the rest of the window is the walk's).
// The music bar's own menu (a right click on the bar): the song's actions, the sleep timer
// and the speed, each dialog shot and dismissed by the walk.
// With `playSong`, a song of the shown list plays first (the song's actions need one).
void walkMusicBarMenu(UserWalk &walk, PlayerManager *player, bool playSong)
{
    const auto songIsCurrent = [player] {
        const std::optional<AudioInfo> item = player ? player->currentItem() : std::nullopt;
        return item && !item->directUrl;
    };
    if (playSong && !songIsCurrent()) {
        if (QQuickItem *row = walk.find(QStringLiteral("songRow")))
            QMetaObject::invokeMethod(row, "tapped", Q_ARG(int, row->property("index").toInt()));
        if (!spinUntil(songIsCurrent, 10000))
            walk.findings << QStringLiteral("no song plays for the music bar's menu");
        walk.settle();
    }
    QStringList entries{QStringLiteral("musicBarMenu_timer"), QStringLiteral("musicBarMenu_speed")};
    if (songIsCurrent())
        entries.prepend(QStringLiteral("musicBarMenu_songMenu"));
    for (const QString &entry : entries) {
        QQuickItem *time = walk.find(QStringLiteral("musicBarTime"));
        if (!time) {
            walk.findings << QStringLiteral("the music bar shows no time");
            return;
        }
        const QPointF at = time->mapToScene(QPointF(time->width() / 2, time->height() / 2));
        QTest::mouseClick(walk.window(), Qt::RightButton, Qt::NoModifier, at.toPoint());
        walk.settle();
        if (!walk.click(entry)) {
            walk.findings << QStringLiteral("the music bar's menu shows no %1").arg(entry);
            QTest::keyClick(walk.window(), Qt::Key_Escape);
        }
        walk.settle();
    }
}

void walkGenresAndRadio(
    UserWalk &walk, Application &app, const SupysonicPeer &peer, const QString &language)
{
    WalkStation station(peer, QStringLiteral("Walk Radio ") + language);
    if (!station.created()) {
        walk.findings << QStringLiteral("the walk's station could not be made");
        return;
    }
    PlayerManager *player = app.playerManager();
    if (!player || !player->currentPlayer()) {
        walk.findings << QStringLiteral("no player to play the genre and the station");
        return;
    }
    // This machine has no sound device.
    if (auto *mpv = qobject_cast<MpvAudioPlayer *>(player->currentPlayer()))
        wait(mpv->setProperty(QStringLiteral("ao"), QStringLiteral("null")));
    // Nothing left playing from the steps before (a queue that plays out while the next one
    // starts can pause the new one).
    wait(player->currentPlayer()->stop());
    // A second of playback: the start's fade-in is over by then (its coroutine would outlive a
    // player stopped and gone before it).
    const auto playing = [&] {
        return spinUntil(
            [&] {
                return player->position().value_or(std::chrono::milliseconds(0)).count() >= 1000;
            },
            15000);
    };
    // The pages stay in sight while they play (the now-playing page is not built yet).
    bool &openPlaying = app.settings().personalization.autoOpenPlayingPage;
    const bool wasOpening = openPlaying;
    openPlaying = false;
    const auto reopen = qScopeGuard([&] { openPlaying = wasOpening; });
    Router &router = *app.router();
    router.go(QStringLiteral("/"));
    walk.settle();

    walk.click(QStringLiteral("sidebarRow_%1").arg(int(SidebarEntryKind::genres)));
    if (!spinUntil([&] { return walk.find(QStringLiteral("genreTile")); }, 10000)) {
        walk.findings << QStringLiteral("the genres page shows no genre");
        return;
    }
    walk.checkTexts(QStringLiteral("genres"), walk.currentPage());
    walk.shoot(QStringLiteral("genres"));
    QQuickItem *rock
        = findShownWith(walk, QStringLiteral("genreTile"), "title", QStringLiteral("Rock"));
    if (!rock) {
        walk.findings << QStringLiteral("the genres page shows no Rock tile");
        return;
    }
    // The page may still slide in: a click that lands before it takes input is made again.
    const bool genreOpened = spinUntil(
        [&] {
            if (!walk.find(QStringLiteral("genreDetailPage")))
                if (QQuickItem *tile = findShownWith(
                        walk, QStringLiteral("genreTile"), "title", QStringLiteral("Rock")))
                    walk.click(tile);
            return walk.find(QStringLiteral("genreDetailPage")) != nullptr;
        },
        10000);
    if (!genreOpened || !spinUntil([&] { return walk.find(QStringLiteral("songRow")); }, 10000)) {
        walk.shoot(QStringLiteral("genre-without-songs"));
        walk.findings << (genreOpened ? QStringLiteral("the Rock genre shows no song")
                                      : QStringLiteral("the Rock tile opens no genre page"));
        return;
    }
    walk.checkTexts(QStringLiteral("genre"), walk.currentPage());
    walk.shoot(QStringLiteral("genre-Rock"));
    const auto genreQueued = [&] {
        const std::optional<PlayQueue> &queue = player->queueManager()->queue();
        return queue && queue->id == u"genre=Rock" && queue->items.size() == 2;
    };
    // A click the list's Flickable keeps to itself is made as the row's own tap.
    QQuickItem *songRow = walk.find(QStringLiteral("songRow"));
    walk.click(songRow);
    if (!spinUntil(genreQueued, 2000) && songRow)
        QMetaObject::invokeMethod(
            songRow, "tapped", Q_ARG(int, songRow->property("index").toInt()));
    const bool genrePlays = spinUntil(genreQueued, 10000) && playing();
    if (!genrePlays)
        walk.findings << QStringLiteral("a song of the Rock genre does not play");
    walk.shoot(QStringLiteral("genre-playing"));
    // Stopped, so that only the station can move the position on.
    wait(player->currentPlayer()->stop());

    router.go(QStringLiteral("/"));
    walk.settle();
    walk.click(QStringLiteral("sidebarRow_%1").arg(int(SidebarEntryKind::radio)));
    QPointer<QQuickItem> row;
    spinUntil(
        [&] {
            row = findShownWith(walk, QStringLiteral("stationRow"), "name", station.name);
            return row != nullptr;
        },
        10000);
    if (!row) {
        walk.findings << QStringLiteral("the radio page does not show the walk's station");
        return;
    }
    walk.checkTexts(QStringLiteral("radio"), walk.currentPage());
    walk.shoot(QStringLiteral("radio"));
    // The list may have made its rows anew meanwhile (a reload of the stations).
    row = findShownWith(walk, QStringLiteral("stationRow"), "name", station.name);
    if (!row) {
        walk.findings << QStringLiteral("the walk's station left the radio page");
        return;
    }
    QVariant opened;
    QMetaObject::invokeMethod(row, "open", Q_RETURN_ARG(QVariant, opened),
        Q_ARG(QVariant, QVariant(20)), Q_ARG(QVariant, QVariant(20)));
    walk.settle();
    if (QObject *menu = row ? row->property("shown").value<QObject *>() : nullptr)
        walk.checkTexts(
            QStringLiteral("station menu"), menu->property("contentItem").value<QQuickItem *>());
    walk.shoot(QStringLiteral("radio-menu"));
    if (QObject *menu = row ? row->property("shown").value<QObject *>() : nullptr)
        QMetaObject::invokeMethod(menu, "close");
    spinUntil([&] { return !row || !row->property("menuOpen").toBool(); }, 3000);
    walk.settle();
    const auto stationCurrent = [&] {
        const std::optional<AudioInfo> current = player->currentItem();
        return current && current->directUrl == station.streamUrl;
    };
    const bool stationPlays
        = spinUntil(
              [&] {
                  if (!stationCurrent() && row && walk.find(row))
                      walk.click(row->findChild<QQuickItem *>(QStringLiteral("stationButton")));
                  return stationCurrent();
              },
              10000)
        && playing() && !station.stream.requests().isEmpty();
    if (!stationPlays)
        walk.findings << QStringLiteral("the walk's station does not play from its stream");
    walk.checkTexts(QStringLiteral("radio playing"), walk.currentPage());
    walk.shoot(QStringLiteral("radio-playing"));
    wait(player->currentPlayer()->stop());
    walk.settle();
}

// The language setting of a walk's language.
QString languageSetting(const QString &language)
{
    if (language == QLatin1String("zh"))
        return QStringLiteral("zhCn");
    if (language == QLatin1String("zh_Hant"))
        return QStringLiteral("zhHant");
    return language;
}

// The help and about pages as a new user finds them: the language switched on the help page
// (the open page takes it at once, nothing is reopened) to `other` and back to `own`, the
// pages of this part shot in both, then about with the update the version check found, the
// seven taps into developer mode, the developer page, the log and the feedback page. The
// English walk takes Spanish as the other language, the Chinese walk Traditional Chinese: the
// two walks show the four languages.
void walkHelpAndAbout(UserWalk &walk, Application &app, const QString &own, const QString &other)
{
    Router &router = *app.router();
    // A version check against a loopback https server that announces a newer build.
    TestTls::trustInClients();
    TestHttpServer files{TestTls::instance().server};
    files.on(QStringLiteral("/tonvale/latest_version.json"),
        TestHttpServer::Response{200,
            R"({"version": "9.0.0", "build": 900000, "updateAt": "2026-12-17",
                "list": ["更好的播放"], "enList": ["Better playback"]})"});
    app.versionProvider()->setVersionFileAddress(
        files.url(QStringLiteral("/tonvale/latest_version.json")).toString());
    wait(app.versionProvider()->fetchLatest());
    if (!app.versionProvider()->hasUpdate())
        walk.findings << QStringLiteral("the version check found no newer build");

    const QString i18n = QStringLiteral(TONVALE_TEST_SOURCE_DIR "/../src/i18n/");
    const struct
    {
        const char *setting;
        const char *file; // empty: English, the source texts
    } all[] = {{"zhHant", "tonvale_zh_Hant.ts"}, {"es", "tonvale_es.ts"}, {"en", ""},
        {"zhCn", "tonvale_zh.ts"}};
    std::vector<std::pair<QString, QString>> order;
    for (const QString &wanted : {other, own})
        for (const auto &l : all)
            if (QString::fromLatin1(l.setting) == wanted)
                order.emplace_back(wanted, QString::fromLatin1(l.file));

    const auto titleIs = [&](const QString &expected) {
        QQuickItem *page = walk.currentPage();
        QQuickItem *title = nullptr;
        walk.visit(page, [&](QQuickItem *item) {
            if (!title && item->objectName() == QLatin1String("pageTitle"))
                title = item;
        });
        return title && title->property("text").toString() == expected;
    };
    router.go(QStringLiteral("/settings"));
    walk.settle();
    walk.scrollToAndClick(QStringLiteral("helpRow"));
    QQuickItem *help = walk.find(QStringLiteral("helpPage"));
    if (!help) {
        walk.findings << QStringLiteral("the settings page does not lead to help");
        return;
    }
    for (const auto &[setting, file] : order) {
        const QHash<QString, QString> texts
            = file.isEmpty() ? QHash<QString, QString>() : readTranslations(i18n + file);
        const auto tr = [&](const char *source) {
            const QString text = QString::fromUtf8(source);
            return texts.value(text, text);
        };
        const QString tag = QStringLiteral(" (%1)").arg(setting);
        router.go(QStringLiteral("/settings/helps"));
        walk.settle();
        help = walk.find(QStringLiteral("helpPage"));
        QQuickItem *menu = walk.find(QStringLiteral("languageMenu"));
        const QVariantList options = menu ? menu->property("options").toList() : QVariantList();
        int index = -1;
        for (int i = 0; i < options.size(); ++i)
            if (options[i].toMap().value(QStringLiteral("value")).toString() == setting)
                index = i;
        if (index < 0) {
            walk.findings << QStringLiteral("the help page offers no language ") + setting;
            continue;
        }
        QMetaObject::invokeMethod(menu, "activated", Q_ARG(int, index));
        walk.settle();
        if (walk.find(QStringLiteral("helpPage")) != help)
            walk.findings << QStringLiteral("the help page was made anew for a language") + tag;
        if (!spinUntil([&] { return titleIs(tr("Help")); }, 3000))
            walk.findings << QStringLiteral("the open help page kept its language") + tag;
        // The window around it too, as it shows: the sidebar and the music bar.
        SidebarModel *entries = app.sidebar()->model();
        QQuickItem *home
            = walk.find(QStringLiteral("sidebarRow_%1")
                            .arg(entries->data(entries->index(0), SidebarModel::KindRole).toInt()));
        if (!home || home->property("label").toString() != tr("Suggestion"))
            walk.findings << QStringLiteral("the sidebar kept its language") + tag;
        // The bar shows its line in the pager of queue titles, or (when open) in its own row.
        QQuickItem *secondLine = walk.find(QStringLiteral("pagerBottomLine"));
        if (!secondLine)
            secondLine = walk.find(QStringLiteral("musicBarSecondLine"));
        const QString connect = secondLine ? secondLine->property("text").toString() : QString();
        // An earlier step may have left a radio station in the queue: its line then.
        if (connect != tr("Connect your music") && connect != tr("Please enjoy the radio program"))
            walk.findings << QStringLiteral("the music bar kept its language: ") + connect + tag;
        walk.shoot(QStringLiteral("help-") + setting);

        // The pages of this part in the language, by their routes.
        const struct
        {
            const char *location;
            const char *title;
            const char *shot;
        } pages[] = {{"/settings/about", "About", "about-"},
            {"/settings/developer", "Developer", "developer-"},
            {"/settings/feedback", "Feedback and Suggestions", "feedback-"},
            {"/log_viewer", "Latest Log", "log-"}};
        for (const auto &p : pages) {
            if (setting == own)
                break; // the route walk shot them in the walk's language
            router.go(QString::fromLatin1(p.location));
            walk.settle();
            if (!titleIs(tr(p.title)))
                walk.findings << QStringLiteral("%1 is not in the language").arg(p.location) + tag;
            walk.shoot(QString::fromLatin1(p.shot) + setting);
        }
    }

    // In the walk's own language, as a person goes: settings, about, the update the check
    // found (its dialog is shot and dismissed by the walk), seven taps into developer mode,
    // the developer page with its question and its log, then the feedback page.
    router.go(QStringLiteral("/settings"));
    walk.settle();
    walk.scrollToAndClick(QStringLiteral("aboutRow"));
    if (!walk.find(QStringLiteral("aboutPage")))
        walk.findings << QStringLiteral("the settings page does not lead to about");
    walk.click(QStringLiteral("checkUpdateRow"));
    for (int tap = 0; tap < 7; ++tap)
        walk.click(QStringLiteral("versionRow"));
    if (walk.click(QStringLiteral("developerRow"))) {
        walk.click(QStringLiteral("clearDatabaseRow")); // the question, dismissed
        walk.click(QStringLiteral("logRow"));
        if (!walk.find(QStringLiteral("logViewerPage")))
            walk.findings << QStringLiteral("the developer page does not open the log");
        router.pop();
        router.pop();
        walk.settle();
    } else {
        walk.findings << QStringLiteral("seven taps did not enter developer mode");
    }
    walk.click(QStringLiteral("feedbackRow"));
    for (int send = 0; send < 3; ++send)
        walk.click(QStringLiteral("sendEmailButton"));
    if (!walk.find(QStringLiteral("latestLogButton")))
        walk.findings << QStringLiteral("three sends without a type show no log");
    walk.shoot(QStringLiteral("feedback-after-three-sends"));
    router.go(QStringLiteral("/"));
    walk.settle();
}

// Whether the home page shows each of these sections.
bool homeShows(UserWalk &walk, const QStringList &sections)
{
    QQuickItem *home = walk.find(QStringLiteral("homePage"));
    for (const QString &section : sections) {
        QQuickItem *item = home ? home->findChild<QQuickItem *>(section) : nullptr;
        if (!item || !item->isVisible())
            return false;
    }
    return home != nullptr;
}

// The home page: a tap on a suggestion plays the day's list, Refresh (off while the sections
// load) brings the song just played into Recently Played, the five sections at the three widths
// the daily grid changes at (one, two and three columns), and a suggestion's menu: Play Queue
// and Download.
void walkHome(Application &app, UserWalk &walk, const QString &language)
{
    QQuickWindow *window = walk.window();
    PlayerManager *player = app.playerManager();
    // The sections load once more after the library sync: the tap follows, as a user's would.
    spinUntil(
        [&] {
            QQuickItem *refresh = walk.find(QStringLiteral("homeRefreshButton"));
            return refresh && refresh->isEnabled();
        },
        15000);
    walk.settle();
    if (QQuickItem *cell = walk.find(QStringLiteral("recommendCell")))
        walk.click(cell);
    else
        walk.findings << QStringLiteral("the home page shows no daily recommendation");
    if (player && !spinUntil([&] { return player->currentItem().has_value(); }, 20000)) {
        walk.findings << QStringLiteral("a tap on a suggestion plays nothing");
        if (AppLogger *logger = AppLogger::find())
            logger->flush();
        QDirIterator logs(QFile::decodeName(qgetenv("XDG_DATA_HOME")), {QStringLiteral("*.log")},
            QDir::Files, QDirIterator::Subdirectories);
        while (logs.hasNext()) {
            QFile file(logs.next());
            if (file.open(QIODevice::ReadOnly))
                std::cerr << "[walk log] " << file.fileName().toStdString() << "\n"
                          << file.readAll().right(4000).toStdString() << "\n";
        }
    }
    // The server counts the play once the song is streamed.
    spinUntil([] { return false; }, 1500);
    walk.shoot(QStringLiteral("home-played"));
    // Playing opens the now-playing panel over the page: closed again, as a user would.
    if (spinUntil([&] { return walk.find(QStringLiteral("nowPlayingCloseButton")); }, 3000))
        walk.click(QStringLiteral("nowPlayingCloseButton"));
    if (!spinUntil([&] { return !walk.find(QStringLiteral("nowPlayingPanel")); }, 3000))
        walk.findings << QStringLiteral("the now-playing panel does not close");

    QQuickItem *refresh = walk.find(QStringLiteral("homeRefreshButton"));
    if (!refresh || !walk.click(refresh))
        walk.findings << QStringLiteral("the home page has no Refresh button");
    else if (!spinUntil([&] { return refresh->isEnabled(); }, 20000))
        walk.findings << QStringLiteral("Refresh stays disabled");
    const QStringList five{QStringLiteral("recentAddedSection"), QStringLiteral("recommendSection"),
        QStringLiteral("recentPlayedSection"), QStringLiteral("oftenPlayedSection"),
        QStringLiteral("randomAlbumsSection")};
    if (!spinUntil(
            [&] {
                walk.settle();
                return homeShows(walk, five);
            },
            20000))
        walk.findings << QStringLiteral("after a play and Refresh the home page does not show "
                                        "its five sections");

    const QSize size = window->size();
    // The daily grid's height would move over 200 ms at each width: it takes its new height at
    // once, so that the texts and the picture are of the settled page.
    if (QQuickItem *home = walk.find(QStringLiteral("homePage")))
        home->setProperty("gridResizeDuration", 0);
    for (const int width : {299, 899, 1400}) {
        window->resize(width, 800);
        walk.settle();
        walk.checkTexts(QStringLiteral("home at %1").arg(width));
        walk.shoot(QStringLiteral("home-%1-%2").arg(language).arg(width));
        // The lower sections, scrolled to.
        if (QQuickItem *sections = walk.find(QStringLiteral("homeSections"))) {
            const qreal end = sections->property("contentHeight").toReal() - sections->height();
            sections->setProperty("contentY", std::max<qreal>(0, end));
            walk.settle();
            walk.shoot(QStringLiteral("home-%1-%2-end").arg(language).arg(width));
            sections->setProperty("contentY", 0);
        }
    }
    window->resize(size);
    walk.settle();

    // A secondary click on a suggestion: its menu, then one entry of it.
    const auto pick = [&](const QString &submenu, const QString &entry) {
        QQuickItem *cell = walk.find(QStringLiteral("recommendCell"));
        if (!cell) {
            walk.findings << QStringLiteral("no suggestion to open a menu on");
            return;
        }
        const QPointF centre(cell->width() / 2, cell->height() / 2);
        QTest::mouseClick(
            window, Qt::RightButton, Qt::NoModifier, cell->mapToScene(centre).toPoint());
        walk.settle();
        QObject *shown = cell->property("shown").value<QObject *>();
        auto *menu = shown ? shown->property("menuModel").value<ContextMenuModel *>() : nullptr;
        if (!menu) {
            walk.findings << QStringLiteral("a suggestion has no menu");
            return;
        }
        walk.checkTexts(QStringLiteral("suggestion menu"));
        walk.shoot(QStringLiteral("home-menu"));
        bool picked = false;
        for (int row = 0; row < menu->count() && !picked; ++row) {
            const QModelIndex index = menu->index(row);
            const QString label = menu->data(index, ContextMenuModel::LabelRole).toString();
            if (submenu.isEmpty() && label == entry) {
                menu->trigger(row);
                picked = true;
            } else if (label == submenu) {
                auto *sub
                    = menu->data(index, ContextMenuModel::SubmenuRole).value<ContextMenuModel *>();
                for (int r = 0; sub && r < sub->count() && !picked; ++r)
                    if (sub->data(sub->index(r), ContextMenuModel::LabelRole).toString() == entry) {
                        sub->trigger(r);
                        picked = true;
                    }
            }
        }
        if (!picked)
            walk.findings << QStringLiteral("the suggestion menu has no %1").arg(entry);
        if (QObject *open = cell->property("shown").value<QObject *>())
            QMetaObject::invokeMethod(open, "close");
        walk.settle();
        walk.shoot(QStringLiteral("home-menu-") + entry);
    };
    pick(QCoreApplication::translate("SongMenu", "Add"),
        QCoreApplication::translate("SongMenu", "Play Queue"));
    if (player && !player->queueManager()->queue())
        walk.findings << QStringLiteral("Play Queue from a suggestion left no queue");
    pick(QString(), QCoreApplication::translate("SongMenu", "Download"));
    if (!walk.dialogsSeen.contains(QStringLiteral("DownloadDialog")))
        walk.findings << QStringLiteral("Download from a suggestion shows no dialog");
}

// Now playing as a user reaches it with a song playing: the music bar's cover opens the
// overlay (cover, lyrics, the suggestions), the music bar's queue button the queue, where a row
// is played, another one removed and the play mode cycled; the cover toggled fast leaves the
// overlay where the last tap put it. Then the page of its route in a landscape, a portrait and
// a small window.
void walkNowPlaying(UserWalk &walk, Application &app)
{
    MusicBarModel *bar = app.musicBar();
    PlayerManager *player = app.playerManager();
    if (!bar || !player) {
        walk.findings << QStringLiteral("no player for now playing");
        return;
    }
    // A queue of a few songs, played from the songs list as a user would.
    if (!player->currentItem() || player->currentItem()->directUrl
        || player->queueItems().size() < 3) {
        bar->setNowPlayingPanelShown(false);
        walk.settle();
        walk.click(QStringLiteral("sidebarRow_%1").arg(int(SidebarEntryKind::songs)));
        spinUntil([&] { return walk.find(QStringLiteral("songRow")); }, 10000);
        if (QQuickItem *row = walk.find(QStringLiteral("songRow")))
            QMetaObject::invokeMethod(row, "tapped", Q_ARG(int, row->property("index").toInt()));
        if (!spinUntil(
                [&] { return player->currentItem() && player->queueItems().size() >= 3; }, 10000)) {
            walk.findings << QStringLiteral("the songs list plays no queue for now playing");
            return;
        }
        walk.settle();
    }
    if (bar->nowPlayingPanelShown()) {
        bar->setNowPlayingPanelShown(false);
        spinUntil([&] { return !walk.find(QStringLiteral("nowPlayingPanel")); }, 3000);
    }
    if (!walk.click(QStringLiteral("musicBarCover"))
        || !spinUntil([&] { return walk.find(QStringLiteral("nowPlayingOverlayLyrics")); }, 5000)) {
        walk.findings << QStringLiteral("the music bar's cover opens no now playing");
        return;
    }
    spinUntil([&] {
        QQuickItem *layer = walk.find(QStringLiteral("nowPlayingOverlayLayer"));
        return layer && layer->y() == 0;
    });
    for (const char *view : {"nowPlayingOverlayCover", "lyricView", "lrcChip",
             "nowPlayingOverlayActions", "queueButton"})
        if (!walk.find(QString::fromLatin1(view)))
            walk.findings << QStringLiteral("now playing shows no %1").arg(QLatin1String(view));
    walk.checkTexts(QStringLiteral("now playing"), walk.find(QStringLiteral("nowPlayingPanel")));
    walk.shoot(QStringLiteral("now-playing"));
    if (!walk.click(QStringLiteral("overlaySuggestions"))
        || !spinUntil([&] { return walk.find(QStringLiteral("suggestionList")); }, 5000))
        walk.findings << QStringLiteral("now playing shows no suggestions");
    walk.shoot(QStringLiteral("now-playing-suggestions"));
    walk.click(QStringLiteral("overlaySuggestions"));

    // The queue, answered by the walk itself.
    walk.dismissDialogs = false;
    DialogHost *host = app.dialogHost();
    const qsizetype entries = player->queueItems().size();
    if (!walk.click(QStringLiteral("queueButton"))
        || !spinUntil([&] { return walk.find(QStringLiteral("queueList")); }, 5000)) {
        walk.findings << QStringLiteral("the queue button of now playing opens no queue");
    } else if (entries < 3) {
        walk.findings << QStringLiteral("the queue holds %1 entries only").arg(entries);
    } else {
        const qsizetype current = player->currentIndex().value_or(0);
        const qsizetype pick = current == 0 ? 1 : 0;
        const QString picked = player->queueItems().at(pick).id;
        walk.click(QStringLiteral("queueRow_%1").arg(pick));
        if (!spinUntil([&] { return player->currentItem() && player->currentItem()->id == picked; },
                10000))
            walk.findings << QStringLiteral("a tap on a queue row plays another song");
        const qsizetype other = pick == 0 ? 2 : pick + 1;
        QQuickItem *row = walk.find(QStringLiteral("queueRow_%1").arg(other));
        QQuickItem *remove = nullptr;
        walk.visit(row, [&](QQuickItem *item) {
            if (!remove && item->objectName() == QLatin1String("queueRemoveButton"))
                remove = item;
        });
        if (!walk.click(remove)
            || !spinUntil([&] { return player->queueItems().size() == entries - 1; }, 5000))
            walk.findings << QStringLiteral("the queue's remove button removes nothing");
        const PlayMode mode = player->queueManager()->queue()->playMode;
        walk.click(QStringLiteral("queuePlayModeButton"));
        if (!spinUntil([&] { return player->queueManager()->queue()->playMode != mode; }, 5000))
            walk.findings << QStringLiteral("the queue's mode button keeps the play mode");
        walk.checkTexts(QStringLiteral("queue"), walk.find(QStringLiteral("dialogOverlay")));
        walk.shoot(QStringLiteral("now-playing-queue"));
    }
    if (host) {
        host->close();
        spinUntil([&] { return !host->hasContent(); }, 3000);
    }
    walk.dismissDialogs = true;
    walk.settle();

    // From a closed overlay, the cover toggled three times in a row, as fast as keys go: the
    // overlay turns round mid-slide and ends shown, slid fully in.
    walk.click(QStringLiteral("nowPlayingCloseButton"));
    if (!spinUntil([&] { return !walk.find(QStringLiteral("nowPlayingPanel")); }, 3000))
        walk.findings << QStringLiteral("now playing does not close");
    for (int i = 0; i < 3; ++i) {
        if (QQuickItem *cover = walk.find(QStringLiteral("musicBarCover")))
            QMetaObject::invokeMethod(cover, "flip");
        QCoreApplication::processEvents();
    }
    if (!spinUntil(
            [&] {
                QQuickItem *layer = walk.find(QStringLiteral("nowPlayingOverlayLayer"));
                return bar->nowPlayingPanelShown() && layer && layer->y() == 0;
            },
            5000))
        walk.findings << QStringLiteral("now playing toggled fast does not end shown");
    walk.shoot(QStringLiteral("now-playing-toggled"));
    walk.click(QStringLiteral("nowPlayingCloseButton"));
    if (!spinUntil([&] { return !walk.find(QStringLiteral("nowPlayingPanel")); }, 3000))
        walk.findings << QStringLiteral("now playing does not close");

    // The page of the route, in three window sizes.
    Router &router = *app.router();
    QQuickWindow *window = walk.window();
    const QSize size = window->size();
    if (router.push(QStringLiteral("/now_playing"))) {
        const QSize sizes[] = {{1400, 900}, {1000, 1200}, {1000, 600}};
        for (const QSize &s : sizes) {
            window->resize(s);
            walk.settle();
            if (!walk.find(QStringLiteral("nowPlayingPage")))
                walk.findings << QStringLiteral("the now-playing page does not show");
            walk.checkTexts(QStringLiteral("now playing page"), walk.currentPage());
            walk.shoot(QStringLiteral("now-playing-page-%1x%2").arg(s.width()).arg(s.height()));
        }
        window->resize(size);
        walk.click(QStringLiteral("nowPlayingPageClose"));
        if (!spinUntil([&] { return router.location() != QLatin1String("/now_playing"); }, 3000))
            walk.findings << QStringLiteral("the now-playing page's close button stays");
    }
    walk.settle();
}

// `alsoIn`: after the whole walk, the language is changed to this one and the genres and
// radio pages are walked once more in it.
// The theme page from the toolbar's button: light and back to the default theme, a primary
// colour, then the custom background page from its row. Every open page follows at once.
void walkAppearance(UserWalk &walk, Application &app)
{
    Router &router = *app.router();
    router.go(QStringLiteral("/settings"));
    walk.settle();
    if (!walk.click(QStringLiteral("themeSettingsButton"))
        || !walk.find(QStringLiteral("themeSettingsPage"))) {
        walk.findings << QStringLiteral("the toolbar does not lead to the theme page");
        return;
    }
    const auto choose = [&](const char *menuName, const QVariant &value) {
        QQuickItem *menu = walk.find(QString::fromLatin1(menuName));
        if (!menu) {
            walk.findings << QStringLiteral("the theme page shows no ")
                    + QString::fromLatin1(menuName);
            return;
        }
        const QVariantList options = menu->property("options").toList();
        for (int i = 0; i < options.size(); ++i)
            if (options[i].toMap().value(QStringLiteral("value")) == value)
                QMetaObject::invokeMethod(menu, "activated", Q_ARG(int, i));
        walk.settle();
    };
    Theme *theme = Theme::currentSlot();
    choose("themeTypeMenu", 1);
    if (!spinUntil([&] { return !theme->dark(); }, 3000))
        walk.findings << QStringLiteral("the light theme did not reach the open page");
    walk.shoot(QStringLiteral("theme-light"));
    choose("primaryColorMenu", double(0xFF4CAF50));
    walk.shoot(QStringLiteral("theme-light-green"));
    choose("themeTypeMenu", 2);
    if (!spinUntil([&] { return theme->dark(); }, 3000))
        walk.findings << QStringLiteral("the dark theme did not reach the open page");
    walk.shoot(QStringLiteral("theme-dark-green"));
    choose("primaryColorMenu", -1.0);
    choose("themeTypeMenu", 0);
    spinUntil([&] { return walk.find(QStringLiteral("customBackgroundRow")) != nullptr; }, 3000);
    walk.shoot(QStringLiteral("theme-default"));
    if (!walk.scrollToAndClick(QStringLiteral("customBackgroundRow"))
        || !walk.find(QStringLiteral("customBackgroundPage")))
        walk.findings << QStringLiteral("the theme page does not lead to the custom background");
    else
        walk.shoot(QStringLiteral("custom-background"));
    // The lyric style from its row, in a colour and size of its own.
    router.go(QStringLiteral("/settings/theme"));
    walk.settle();
    if (!walk.scrollToAndClick(QStringLiteral("lyricStyleRow"))
        || !walk.find(QStringLiteral("lyricStylePage"))) {
        walk.findings << QStringLiteral("the theme page does not lead to the lyric style");
    } else {
        choose("lyricColorMenu", double(0xFFFFEB3B));
        choose("lyricSizeMenu", 24.0);
        if (app.settings().theme.playingLyricColor.value() != qint64(0xFFFFEB3B))
            walk.findings << QStringLiteral("the lyric colour was not stored");
        walk.shoot(QStringLiteral("lyric-style"));
    }
    router.go(QStringLiteral("/"));
    walk.settle();
}

// Personalization from the settings page, the lyric and custom content pages from its tiles,
// and the custom API page from the settings page: one switch each, stored at once (the custom
// content page keeps its switch until Save).
void walkPersonalSettings(UserWalk &walk, Application &app)
{
    Router &router = *app.router();
    AppSettings &settings = app.settings();
    const auto openFrom = [&](const char *location, const char *row, const char *page) {
        router.go(QString::fromLatin1(location));
        walk.settle();
        if (!walk.scrollToAndClick(QString::fromLatin1(row))
            || !walk.find(QString::fromLatin1(page))) {
            walk.findings << QStringLiteral("%1 does not lead to %2")
                                 .arg(QString::fromLatin1(location), QString::fromLatin1(page));
            return false;
        }
        walk.shoot(QString::fromLatin1(page));
        return true;
    };
    const auto flip = [&](const char *row) {
        if (!walk.scrollToAndClick(QString::fromLatin1(row)))
            walk.findings << QStringLiteral("no switch ") + QString::fromLatin1(row);
    };
    if (openFrom("/settings", "personalizationRow", "personalizationPage")) {
        const bool before = settings.personalization.musicRoamingMode;
        flip("musicRoamingRow");
        if (settings.personalization.musicRoamingMode == before)
            walk.findings << QStringLiteral("music roaming was not stored");
        flip("musicRoamingRow");
    }
    if (openFrom("/settings/personalization", "lyricsRow", "lyricSettingsPage")) {
        const bool before = settings.lyrics.ignoreShortLyrics;
        flip("ignoreShortLyricsRow");
        if (settings.lyrics.ignoreShortLyrics == before)
            walk.findings << QStringLiteral("ignoring short lyrics was not stored");
        walk.shoot(QStringLiteral("lyric-settings-switched"));
        flip("ignoreShortLyricsRow");
    }
    if (openFrom("/settings/personalization", "customContentRow", "customContentPage")) {
        flip("hitokotoRow");
        if (!walk.find(QStringLiteral("apiConfigurationRow")))
            walk.findings << QStringLiteral("the quote switch shows no type configuration");
        walk.shoot(QStringLiteral("custom-content-quote"));
        if (settings.customContent.hitokotoForList)
            walk.findings << QStringLiteral("the quote switch was stored before Save");
    }
    if (openFrom("/settings", "customApiRow", "customApiPage")) {
        const bool before = settings.customApi.requestAlbumCover;
        flip("albumCoverRow");
        if (settings.customApi.requestAlbumCover == before)
            walk.findings << QStringLiteral("the album cover switch was not stored");
        flip("albumCoverRow");
    }
    router.go(QStringLiteral("/"));
    walk.settle();
}

// The engine, volume, long-audio, network and gesture pages from the settings tiles, each with
// one setting changed as a person would, and what it reaches: the running engine, the stored
// group.
void walkEngineSettings(UserWalk &walk, Application &app)
{
    Router &router = *app.router();
    AppSettings &settings = app.settings();
    PlayerManager *player = app.playerManager();
    auto *mpv = player ? qobject_cast<MpvAudioPlayer *>(player->currentPlayer(PlayerType::local))
                       : nullptr;
    const auto engineText = [&](const char *name) {
        return mpv ? mpv->engine()->property(name).value_or(QString()) : QString();
    };
    // Opens a page from a row of the settings page (through another page's row when given).
    const auto open = [&](const char *via, const char *row, const char *page) {
        router.go(QStringLiteral("/settings"));
        walk.settle();
        if (via && !walk.scrollToAndClick(QString::fromLatin1(via)))
            return false;
        walk.settle();
        if (!walk.scrollToAndClick(QString::fromLatin1(row))
            || !spinUntil([&] { return walk.find(QString::fromLatin1(page)) != nullptr; }, 3000)) {
            walk.findings << QStringLiteral("the settings do not lead to ")
                    + QString::fromLatin1(page);
            return false;
        }
        return true;
    };
    // The row of that name whose label is `label`.
    const auto rowLabelled = [&](const QString &name, const QString &label) {
        QQuickItem *found = nullptr;
        walk.visit(walk.currentPage(), [&](QQuickItem *item) {
            if (!found && item->objectName() == name && item->property("label").toString() == label)
                found = item;
        });
        return found;
    };

    if (open("helpRow", "mpvRow", "mpvSettingsPage")) {
        walk.click(rowLabelled(QStringLiteral("gaplessRow"), QStringLiteral("yes")));
        walk.settle();
        if (settings.player.mpvGaplessMode != MpvGaplessMode::yes
            || engineText("gapless-audio") != QLatin1String("yes"))
            walk.findings << QStringLiteral("gapless \"yes\" did not reach the engine");
        walk.shoot(QStringLiteral("mpv-settings"));
        walk.click(rowLabelled(QStringLiteral("gaplessRow"),
            QStringLiteral("weak(") + QCoreApplication::translate("MpvSettingsPage", "Recommended")
                + QStringLiteral(")")));
        walk.settle();
        if (engineText("gapless-audio") != QLatin1String("weak"))
            walk.findings << QStringLiteral("gapless \"weak\" did not reach the engine");
    }
    if (open(nullptr, "volumeRow", "volumeSettingsPage")) {
        walk.click(QStringLiteral("replayGainRow"));
        walk.settle();
        if (!settings.replayGain.enable || engineText("replaygain") != QLatin1String("album"))
            walk.findings << QStringLiteral("replay gain did not reach the engine");
        walk.shoot(QStringLiteral("volume-settings"));
        walk.click(QStringLiteral("replayGainRow"));
        walk.settle();
        if (engineText("replaygain") != QLatin1String("no"))
            walk.findings << QStringLiteral("replay gain off did not reach the engine");
    }
    if (open(nullptr, "longAudioRow", "longAudioSettingsPage")) {
        QQuickItem *menu = walk.find(QStringLiteral("rewindMenu"));
        if (menu)
            QMetaObject::invokeMethod(menu, "activated", Q_ARG(int, 0)); // 10 s
        walk.settle();
        if (settings.personalization.rewindSeconds.value() != 10)
            walk.findings << QStringLiteral("the rewind choice was not stored");
        walk.shoot(QStringLiteral("long-audio-settings"));
        if (menu)
            QMetaObject::invokeMethod(menu, "activated", Q_ARG(int, 1));
        walk.settle();
    }
    if (open(nullptr, "networkRow", "networkSettingsPage")) {
        walk.click(QStringLiteral("enableProxyRow"));
        walk.settle();
        if (!settings.network.enableProxy)
            walk.findings << QStringLiteral("the proxy switch was not stored");
        walk.shoot(QStringLiteral("network-settings"));
        walk.click(QStringLiteral("enableProxyRow"));
        walk.settle();
    }
    if (open(nullptr, "gestureRow", "gestureSettingsPage")) {
        walk.click(QStringLiteral("doubleTapCoverRow"));
        walk.settle();
        if (!settings.gesture.doubleTapBarCover.value())
            walk.findings << QStringLiteral("the cover gesture was not stored");
        walk.shoot(QStringLiteral("gesture-settings"));
    }
    router.go(QStringLiteral("/"));
    walk.settle();
}

// The TV layout as a user turns it on: the library list's Add opens the connect page, a long
// press of Enter there switches the layout (the press's second is moved on a hand-held clock),
// Cancel shows the TV main page. Its tabs are walked with the arrow keys (the libraries tab's
// entries too), each shot; then the library list's Add and another long press turn it off.
void walkTvLayout(UserWalk &walk, Application &app)
{
    QQuickWindow *window = walk.window();
    const auto press = [&](Qt::Key key) {
        QTest::keyPress(window, key);
        walk.settle();
        QTest::keyRelease(window, key);
        walk.settle();
    };
    ManualClock clock;
    TvMode *mode = app.tvModeFlag();
    mode->setClock(&clock);
    const auto realClock = qScopeGuard([mode] { mode->setClock(nullptr); });
    const auto longPress = [&] {
        QTest::keyPress(window, Qt::Key_Return);
        clock.advanceMs(1100);
        QTest::keyRelease(window, Qt::Key_Return);
        walk.settle();
    };
    // The item holding the keys, or one of its ancestors, has this name.
    const auto focusIn = [&](const QString &name) {
        for (QQuickItem *i = window->activeFocusItem(); i; i = i->parentItem())
            if (i->objectName() == name)
                return true;
        return false;
    };
    const auto toConnectPage = [&]() -> bool {
        if (app.tvMode()) {
            // From the tab header: to Libraries, into its menu, up to Library List, chosen,
            // into the list, up to its Add.
            QQuickItem *bar = walk.find(QStringLiteral("tvTabBar"));
            if (!bar)
                return false;
            while (bar->property("currentIndex").toInt() > 2)
                press(Qt::Key_Left);
            while (bar->property("currentIndex").toInt() < 2)
                press(Qt::Key_Right);
            press(Qt::Key_Down);
            for (int i = 0; i < 10 && !focusIn(QStringLiteral("tvLibraryEntry_libraryList")); ++i)
                press(Qt::Key_Up);
            for (Qt::Key key : {Qt::Key_Return, Qt::Key_Right, Qt::Key_Up, Qt::Key_Return})
                press(key);
        } else {
            app.router()->go(QStringLiteral("/"));
            walk.settle();
            app.router()->push(QStringLiteral("/settings/libraries"));
            walk.settle();
            if (!walk.click(QStringLiteral("addLibraryButton")))
                return false;
        }
        return spinUntil(
            [&] {
                walk.settle();
                return walk.find(QStringLiteral("kind_subsonic")) != nullptr;
            },
            10000);
    };
    if (!toConnectPage()) {
        walk.findings << QStringLiteral("the library list's Add shows no connect page");
        return;
    }
    longPress();
    if (!app.tvMode()) {
        walk.findings << QStringLiteral(
            "a long press of Enter on the connect page leaves TV mode off");
        return;
    }
    walk.shoot(QStringLiteral("tv-connect-page"));
    walk.click(QStringLiteral("loginCancelButton"));
    if (!spinUntil(
            [&] {
                walk.settle();
                return walk.find(QStringLiteral("tvMainPage")) != nullptr;
            },
            10000)) {
        walk.findings << QStringLiteral("TV mode shows no TV main page");
    } else {
        // Discover, Playing, then right across Libraries, Search and Settings.
        walk.checkTexts(QStringLiteral("tv discover"));
        walk.shoot(QStringLiteral("tv-discover"));
        press(Qt::Key_Left);
        walk.shoot(QStringLiteral("tv-playing"));
        press(Qt::Key_Right);
        press(Qt::Key_Right);
        if (!spinUntil(
                [&] {
                    walk.settle();
                    return walk.find(QStringLiteral("tvSongRow")) != nullptr;
                },
                10000))
            walk.findings << QStringLiteral("the TV libraries tab shows no songs");
        walk.checkTexts(QStringLiteral("tv libraries"));
        walk.shoot(QStringLiteral("tv-libraries"));
        // Down into the menu (on Songs), then each entry below it, and the library list above.
        press(Qt::Key_Down);
        QQuickItem *tab = walk.find(QStringLiteral("tvLibrariesTab"));
        const QVariantList entries = tab ? tab->property("entries").toList() : QVariantList();
        for (int i = 2; i < entries.size(); ++i) {
            press(Qt::Key_Down);
            press(Qt::Key_Return);
            walk.settle();
            spinUntil([] { return false; }, 500);
            const QString kind = entries[i].toMap().value(QStringLiteral("kind")).toString();
            walk.checkTexts(QStringLiteral("tv libraries ") + kind);
            walk.shoot(QStringLiteral("tv-libraries-") + kind);
        }
        for (int i = int(entries.size()) - 1; i > 0; --i)
            press(Qt::Key_Up);
        press(Qt::Key_Return);
        walk.shoot(QStringLiteral("tv-libraries-libraryList"));
        press(Qt::Key_Escape);
        press(Qt::Key_Right);
        walk.checkTexts(QStringLiteral("tv search"));
        walk.shoot(QStringLiteral("tv-search"));
        press(Qt::Key_Right);
        walk.checkTexts(QStringLiteral("tv settings"));
        walk.shoot(QStringLiteral("tv-settings"));
    }
    // Off again, as it was turned on.
    if (!toConnectPage()) {
        walk.findings << QStringLiteral("the TV library list's Add shows no connect page");
        return;
    }
    longPress();
    if (app.tvMode())
        walk.findings << QStringLiteral("a second long press leaves TV mode on");
    walk.click(QStringLiteral("loginCancelButton"));
    spinUntil(
        [&] {
            walk.settle();
            return walk.find(QStringLiteral("homePage")) != nullptr;
        },
        10000);
    if (!walk.find(QStringLiteral("shellLayout")))
        walk.findings << QStringLiteral("the desktop shell did not come back after TV mode");
}

// How much of the app a walk goes through.
enum class WalkDepth {
    whole, // every step
    routes, // the login, the first sync, the home page and every route of the route table
};

// What a walk found, as its test's failures, and where its time went. A lighter walk reaches
// fewer views: the views nothing shows are counted by the whole walks only.
void reportWalk(UserWalk &walk, QStringList &warnings, const QString &language,
    const QElapsedTimer &took, WalkDepth depth)
{
    const QStringList views = viewFiles();
    QStringList unreached;
    for (const QString &view : views)
        if (!walk.seenTypes.contains(view))
            unreached << view;
    for (const QString &view : unreached)
        if (depth == WalkDepth::whole && !kUnreachedViews.contains(view)
            && !kViewsTheWalkMisses.contains(view))
            walk.findings << QStringLiteral("nothing shows the view %1").arg(view);
    for (const QString &view : kUnreachedViews)
        if (!unreached.contains(view))
            walk.findings << QStringLiteral("%1 is shown now: take it out of its list").arg(view);

    std::cout << "[walk " << language.toStdString() << "] " << took.elapsed() / 1000
              << " s; screenshots in " << buildFolder().toStdString() << "/walk\n"
              << walkTimesReport() << "  unreached views: " << unreached.join(u' ').toStdString()
              << "\n  dialogs opened: " << walk.dialogsSeen.join(u' ').toStdString()
              << "\n  dialogs without a file: " << walk.emptyDialogs.join(u' ').toStdString()
              << "\n";
    for (const QString &dialog : walk.emptyDialogs)
        if (!kDialogsToBuild.contains(dialog))
            walk.findings << QStringLiteral("the dialog %1 has no QML file").arg(dialog);
    for (const QString &dialog : kDialogsToBuild)
        if (walk.dialogsSeen.contains(dialog) && !walk.emptyDialogs.contains(dialog))
            walk.findings << QStringLiteral("%1 has its file now: take it out of "
                                            "kDialogsToBuild")
                                 .arg(dialog);
    EXPECT_TRUE(walk.findings.isEmpty()) << walk.findings.join(u'\n').toStdString();
    // The missing files of the dialogs still to build are no QML fault of their own.
    warnings.removeIf([](const QString &warning) {
        for (const QString &dialog : kDialogsToBuild)
            if (warning.contains(QStringLiteral("/%1.qml: No such file").arg(dialog)))
                return true;
        return false;
    });
    EXPECT_TRUE(walk.untranslated.isEmpty()) << "texts not in the language:\n"
                                             << walk.untranslated.join(u'\n').toStdString();
}

void walkTheApp(const QString &language, const QString &alsoIn, WalkDepth depth)
{
    const std::optional<SupysonicPeer> peer = SupysonicPeer::running();
    if (!peer)
        GTEST_SKIP() << "no supysonic peer (run through ctest)";
    QElapsedTimer took;
    took.start();

    FreshFolders folders;
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning());
    const QByteArray savedBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());

    QStringList warnings;
    g_warnings = &warnings;
    g_previous = qInstallMessageHandler(recordWarning);
    // Also when a step's assertion or a lighter walk ends it early.
    const auto restore = qScopeGuard([&] {
        qInstallMessageHandler(g_previous);
        g_warnings = nullptr;
        qputenv("DBUS_SESSION_BUS_ADDRESS", savedBus);
        EXPECT_TRUE(warnings.isEmpty()) << "QML warnings:\n" << warnings.join(u'\n').toStdString();
    });
    {
        Application app;
        wait(app.start());
        ASSERT_NE(app.mainWindow(), nullptr);
        QObject::connect(app.engine(), &QQmlEngine::warnings, [&](const QList<QQmlError> &list) {
            for (const QQmlError &e : list)
                warnings << e.toString();
        });
        UserWalk walk(app, language);
        app.mainWindow()->resize(1200, 800);

        // The language, as the settings page sets it.
        if (language != QLatin1String("en")) {
            app.settings().other.language = languageSetting(language);
            appEventBus().fire(LanguageChangedEvent{});
        }
        // The peer's library holds six songs: a daily set of five fits it (a library smaller
        // than the set gets none).
        app.settings().dataFetch.suggestionSize = 5;

        // The login page: the server kind, the privacy consent, the form, home.
        ASSERT_TRUE(spinUntil([&] { return walk.find(QStringLiteral("kind_subsonic")); }, 20000));
        walk.settle();
        // The login page covers the window: only its texts are on screen.
        walk.checkTexts(QStringLiteral("login"), walk.find(QStringLiteral("loginPage")));
        walk.shoot(QStringLiteral("login"));
        walk.dismissDialogs = false;
        // The page starts its machine over after its first frame: the kind may take a second
        // click.
        ASSERT_TRUE(spinUntil(
            [&] {
                if (QQuickItem *confirm = walk.find(QStringLiteral("confirmButton")))
                    walk.click(confirm);
                else if (QQuickItem *kind = walk.find(QStringLiteral("kind_subsonic")))
                    walk.click(kind);
                return walk.find(QStringLiteral("hostFieldInput")) != nullptr;
            },
            20000));
        walk.dismissDialogs = true;
        // The form slides in: it takes input once the kinds are gone.
        ASSERT_TRUE(spinUntil([&] {
            walk.settle();
            return !walk.find(QStringLiteral("connectPage"));
        }));
        const auto type = [&](const char *field, const QString &text) {
            QQuickItem *input = walk.find(QString::fromLatin1(field));
            ASSERT_NE(input, nullptr) << field;
            input->forceActiveFocus();
            input->setProperty("text", text);
        };
        type("hostFieldInput", peer->baseUrl);
        type("usernameFieldInput", peer->user);
        type("passwordFieldInput", peer->password);
        walk.checkTexts(QStringLiteral("login form"), walk.find(QStringLiteral("loginPage")));
        walk.shoot(QStringLiteral("login-form"));

        QObject context;
        bool synced = false;
        app.backgroundTaskBloc()->listen(&context, [&](const BackgroundTaskState &state) {
            synced = synced || std::holds_alternative<SyncServerDataTaskFinished>(state);
        });
        ASSERT_TRUE(walk.click(QStringLiteral("loginButton")));
        const bool loggedIn
            = spinUntil([&] { return walk.find(QStringLiteral("enterHomeButton")); }, 20000);
        if (!loggedIn)
            walk.shoot(QStringLiteral("login-failed"));
        QObject *login = walk.find(QStringLiteral("loginPage"))
            ? walk.find(QStringLiteral("loginPage"))->property("controller").value<QObject *>()
            : nullptr;
        ASSERT_TRUE(loggedIn) << (login ? QString(login->property("state").toString() + u' '
                                      + login->property("api").toString() + u' '
                                      + login->property("error").toString())
                                              .toStdString()
                                        : std::string("no login page"));
        walk.shoot(QStringLiteral("login-success"));
        ASSERT_TRUE(walk.click(QStringLiteral("enterHomeButton")));
        ASSERT_TRUE(spinUntil([&] { return !app.loginSwitch()->showLogin(); }, 40000));
        ASSERT_TRUE(spinUntil([&] { return synced; }, 60000)) << "the first sync did not end";
        walk.settle();
        // A new user lands on the home page, its sections filled from the server's library.
        ASSERT_TRUE(spinUntil([&] { return walk.find(QStringLiteral("homePage")); }, 10000))
            << "after the login the home page shows";
        // Nothing is played yet on a new server: Recently Played follows the first play.
        const QStringList four{QStringLiteral("recentAddedSection"),
            QStringLiteral("recommendSection"), QStringLiteral("oftenPlayedSection"),
            QStringLiteral("randomAlbumsSection")};
        const bool filled = spinUntil(
            [&] {
                walk.settle();
                return homeShows(walk, four);
            },
            30000);
        walk.checkTexts(QStringLiteral("home"));
        walk.shoot(QStringLiteral("home"));
        if (!filled)
            walk.findings << QStringLiteral("the home page does not show its sections");
        // The player starts after the first connection to the server, a moment after the
        // sync: the walk's first play waits for it.
        if (PlayerManager *player = app.playerManager();
            player && !spinUntil([&] { return player->isReady(); }, 20000))
            walk.findings << QStringLiteral("the player did not start after the login");
        if (depth == WalkDepth::whole)
            walkHome(app, walk, language);

        std::cout << "[walk] home done after " << took.elapsed() << " ms" << std::endl;
        if (depth == WalkDepth::whole)
            walkGenresAndRadio(walk, app, *peer, language);
        std::cout << "[walk] genres and radio done after " << took.elapsed() << " ms" << std::endl;
        Router &router = *app.router();
        // Back to the home page under the stack, as the back button goes (not built anew).
        const auto backHome = [&] {
            while (router.canPop())
                router.pop();
            if (router.location() != QLatin1String("/"))
                router.go(QStringLiteral("/"));
            walk.settle();
        };

        // Every route of the route table.
        const std::map<QString, PageCheck> checks = pageChecks();
        for (const RouteDefinition &route : RouteTable::app().routes()) {
            const auto check = checks.find(route.path);
            const PageCheck none;
            const PageCheck &page = check == checks.end() ? none : check->second;
            const QString library = page.currentLibrary
                ? app.settings().musicServer.currentServerId.value_or(QString())
                : QString();
            const QString location
                = page.location.isEmpty() ? locationOf(route, library) : page.location;
            const QVariant extra = page.extra ? page.extra(app) : QVariant();
            if (!router.push(location, extra)) {
                walk.findings
                    << QStringLiteral("%1: the router refused %2").arg(route.path, location);
                continue;
            }
            walk.settle();
            QQuickItem *shown = walk.currentPage();
            if (!shown)
                walk.findings << QStringLiteral("%1 shows no page").arg(route.path);
            for (const QString &name : page.shows)
                if (!walk.find(name))
                    walk.findings << QStringLiteral("%1 does not show %2").arg(route.path, name);
            walk.checkTexts(route.path);
            walk.shoot(QStringLiteral("route") + route.path);
            backHome();
        }

        std::cout << "[walk] routes done after " << took.elapsed() << " ms" << std::endl;
        if (depth == WalkDepth::routes) {
            reportWalk(walk, warnings, language, took, depth);
            return;
        }
        // The language is switched to another one and back.
        const QString own = languageSetting(language);
        const QString switchedTo = own == QLatin1String("zhCn") ? QStringLiteral("zhHant")
            : own == QLatin1String("zhHant")                    ? QStringLiteral("zhCn")
            : own == QLatin1String("es")                        ? QStringLiteral("en")
                                                                : QStringLiteral("es");
        walkHelpAndAbout(walk, app, own, switchedTo);
        walkAppearance(walk, app);
        walkEngineSettings(walk, app);
        walkPersonalSettings(walk, app);
        std::cout << "[walk] help and about done after " << took.elapsed() << " ms" << std::endl;
        // Moving data between devices, as the help page and the connect page lead there.
        const auto fromHelpPage
            = [&](const char *row, const char *page) {
                  router.push(QStringLiteral("/settings/helps"));
                  walk.settle();
                  if (!walk.click(QString::fromLatin1(row)))
                      walk.findings
                          << QStringLiteral("the help page shows no %1").arg(QLatin1String(row));
                  if (!spinUntil([&] { return walk.find(QString::fromLatin1(page)); }, 5000))
                      walk.findings << QStringLiteral("%1 does not open %2")
                                           .arg(QLatin1String(row), QLatin1String(page));
                  walk.checkTexts(QString::fromLatin1(page));
                  walk.shoot(QStringLiteral("transfer-") + QString::fromLatin1(page));
                  backHome();
              };
        fromHelpPage("syncDataRow", "qrCodeServicesPage");
        fromHelpPage("sendDataRow", "qrCodeScannerPage");
        app.loginSwitch()->showForAdding();
        spinUntil([&] { return walk.find(QStringLiteral("addByQrCode")); }, 10000);
        if (!walk.click(QStringLiteral("addByQrCode"))
            || !spinUntil([&] { return walk.find(QStringLiteral("qrCodeServicesPage")); }, 5000))
            walk.findings << QStringLiteral("Add by QR Code does not open the receiver page");
        if (app.loginSwitch()->showLogin())
            walk.findings << QStringLiteral("Add by QR Code left the login page over the app");
        walk.shoot(QStringLiteral("transfer-add-by-qr-code"));
        backHome();
        if (app.loginSwitch()->showLogin())
            walk.findings << QStringLiteral("the login came back although a server is configured");
        // Every sidebar entry.
        SidebarModel *entries = app.sidebar()->model();
        for (int row = 0; row < entries->rowCount(); ++row) {
            const QModelIndex index = entries->index(row);
            if (entries->data(index, SidebarModel::SectionHeaderRole).toBool())
                continue;
            const QString kind = entries->data(index, SidebarModel::KindRole).toString();
            const QString label = entries->data(index, SidebarModel::LabelRole).toString();
            QQuickItem *item = walk.find(QStringLiteral("sidebarRow_") + kind);
            const int position = entries->data(index, SidebarModel::PositionRole).toInt();
            if (item && entries->data(index, SidebarModel::PlaylistRole).toBool() == false)
                walk.click(item);
            else if (position >= 0)
                app.sidebar()->select(position);
            else
                continue;
            walk.settle();
            walk.checkTexts(QStringLiteral("sidebar ") + label);
            walk.shoot(QStringLiteral("sidebar-") + kind);
            backHome();
        }

        std::cout << "[walk] sidebar done after " << took.elapsed() << " ms" << std::endl;
        // The library as a user reaches it: the sidebar's gear opens the library's page (its
        // totals load), "Library List" the list with the library in use marked, "Add" the login
        // page to add a further server (cancelled), the list's row the library's page again,
        // then its alias and password pages and the delete question (dismissed).
        const auto onPage = [&](const char *name, const QString &step) {
            const bool shown
                = spinUntil([&] { return walk.find(QString::fromLatin1(name)) != nullptr; }, 5000);
            if (!shown)
                walk.findings
                    << QStringLiteral("%1 does not show %2").arg(step, QString::fromLatin1(name));
            walk.settle();
            walk.checkTexts(step);
            walk.shoot(QStringLiteral("library-") + step);
            return shown;
        };
        const auto back = [&] {
            router.pop();
            walk.settle();
        };
        router.go(QStringLiteral("/"));
        walk.settle();
        if (!walk.click(QStringLiteral("librarySettingsButton")))
            walk.findings << QStringLiteral("the sidebar shows no library settings button");
        if (onPage("libraryInfoPage", QStringLiteral("page"))) {
            // The server's figure (supysonic counts its running scan: 0 while idle).
            QQuickItem *songs = walk.find(QStringLiteral("songsRow"));
            const auto songTotal = [&] {
                bool number = false;
                if (songs)
                    songs->property("value").toString().toLongLong(&number);
                return number;
            };
            if (!spinUntil(songTotal, 10000))
                walk.findings << QStringLiteral("the library page shows no song total");
            walk.shoot(QStringLiteral("library-page-totals"));
            walk.click(QStringLiteral("libraryListButton"));
            if (onPage("libraryListPage", QStringLiteral("list"))) {
                if (!walk.find(QStringLiteral("usingLabel")))
                    walk.findings << QStringLiteral("the library list marks no library in use");
                walk.click(QStringLiteral("addLibraryButton"));
                const bool adding = spinUntil([&] { return app.loginSwitch()->showLogin(); });
                if (!adding)
                    walk.findings << QStringLiteral("Add on the library list shows no login page");
                if (onPage("loginCancelButton", QStringLiteral("add")))
                    walk.click(QStringLiteral("loginCancelButton"));
                if (!spinUntil([&] { return !app.loginSwitch()->showLogin(); }))
                    walk.findings << QStringLiteral("Cancel leaves the login page up");
                walk.settle();
                QQuickItem *rows = walk.find(QStringLiteral("libraryRows"));
                QQuickItem *row = nullptr;
                walk.visit(rows, [&](QQuickItem *item) {
                    if (!row && item->metaObject()->indexOfSignal("clicked()") >= 0
                        && walk.find(item))
                        row = item;
                });
                walk.click(row);
                onPage("libraryInfoPage", QStringLiteral("from-list"));
            }
            for (const auto &[rowName, pageName] : {std::pair{"aliasRow", "libraryAliasPage"},
                     std::pair{"passwordRow", "libraryPasswordPage"}}) {
                walk.click(QString::fromLatin1(rowName));
                onPage(pageName, QString::fromLatin1(rowName));
                back();
            }
            // The question shows and is dismissed by the walk: nothing is deleted.
            if (!walk.click(QStringLiteral("deleteLibraryRow")))
                walk.findings << QStringLiteral("the library page shows no Delete Library");
            walk.settle();
            if (!app.settings().musicServer.currentServer())
                walk.findings << QStringLiteral("the delete question deleted the library");
        }
        backHome();
        // The songs of the library, as the sidebar opens them.
        const QString songsRow = QStringLiteral("sidebarRow_%1").arg(int(SidebarEntryKind::songs));
        const auto openSongs = [&] {
            router.go(QStringLiteral("/"));
            walk.settle();
            walk.click(songsRow);
            spinUntil([&] { return walk.find(QStringLiteral("songRow")); }, 10000);
        };

        // The toolbar's buttons on a page with a page of its own.
        openSongs();
        for (const char *button :
            {"pageMenuButton", "settingsButton", "themeSettingsButton", "backButton"}) {
            if (!walk.click(QString::fromLatin1(button)))
                walk.findings
                    << QStringLiteral("the toolbar shows no %1").arg(QString::fromLatin1(button));
            walk.checkTexts(QString::fromLatin1(button));
            walk.shoot(QStringLiteral("toolbar-") + QString::fromLatin1(button));
            QTest::keyClick(walk.window(), Qt::Key_Escape);
            openSongs();
        }

        std::cout << "[walk] toolbar done after " << took.elapsed() << " ms" << std::endl;
        // The song menu of the first song, entry by entry (not the ones that change the
        // shared server's stars, ratings and play counts).
        const QStringList keepOff{QCoreApplication::translate("SongMenu", "Add to Favorites"),
            QCoreApplication::translate("SongMenu", "Remove from Favorites"),
            QCoreApplication::translate("SongMenu", "Rating"), markAsPlayedText()};
        QPointer<QObject> shownMenu;
        const auto openSongMenu = [&]() -> ContextMenuModel * {
            QQuickItem *row = walk.find(QStringLiteral("songRow"));
            if (!row)
                return nullptr;
            QVariant opened;
            QMetaObject::invokeMethod(row, "open", Q_RETURN_ARG(QVariant, opened),
                Q_ARG(QVariant, QVariant()), Q_ARG(QVariant, QVariant()));
            walk.settle();
            QObject *menu = row->property("shown").value<QObject *>();
            shownMenu = menu;
            return menu ? menu->property("menuModel").value<ContextMenuModel *>() : nullptr;
        };
        ASSERT_TRUE(spinUntil([&] { return walk.find(QStringLiteral("songRow")); }, 20000));
        std::vector<std::pair<int, int>> picks; // row, and row of the submenu (-1: none)
        if (ContextMenuModel *menu = openSongMenu()) {
            walk.checkTexts(QStringLiteral("song menu"));
            walk.shoot(QStringLiteral("song-menu"));
            for (int row = 0; row < menu->count(); ++row) {
                const QModelIndex index = menu->index(row);
                const QString label = menu->data(index, ContextMenuModel::LabelRole).toString();
                if (keepOff.contains(label)
                    || !menu->data(index, ContextMenuModel::EnabledRole).toBool())
                    continue;
                const QString type = menu->data(index, ContextMenuModel::TypeRole).toString();
                if (type == QLatin1String("normal"))
                    picks.emplace_back(row, -1);
                if (type != QLatin1String("submenu"))
                    continue;
                auto *sub
                    = menu->data(index, ContextMenuModel::SubmenuRole).value<ContextMenuModel *>();
                for (int subRow = 0; sub && subRow < sub->count(); ++subRow)
                    if (sub->data(sub->index(subRow), ContextMenuModel::EnabledRole).toBool())
                        picks.emplace_back(row, subRow);
            }
            QTest::keyClick(walk.window(), Qt::Key_Escape);
            walk.settle();
        } else {
            walk.findings << QStringLiteral("the song row has no menu");
        }
        for (const auto &[row, subRow] : picks) {
            ContextMenuModel *menu = openSongMenu();
            if (!menu)
                break;
            if (subRow < 0) {
                menu->trigger(row);
            } else if (auto *sub = menu->data(menu->index(row), ContextMenuModel::SubmenuRole)
                                       .value<ContextMenuModel *>()) {
                sub->trigger(subRow);
            }
            // A picked entry closes its menu.
            if (shownMenu)
                QMetaObject::invokeMethod(shownMenu, "close");
            walk.settle();
            walk.checkTexts(QStringLiteral("song menu entry"));
            walk.shoot(QStringLiteral("song-menu-entry-%1-%2").arg(row).arg(subRow));
            QTest::keyClick(walk.window(), Qt::Key_Escape);
            openSongs();
        }

        std::cout << "[walk] song menu done after " << took.elapsed() << " ms" << std::endl;
        // The selection bar: one song chosen, then each of its buttons.
        for (const char *button : {"downloadSelected", "deleteSelected", "addSelectedToPlaylist"}) {
            QQuickItem *page = walk.currentPage();
            auto *list = page ? page->property("songList").value<QObject *>() : nullptr;
            if (!list) {
                walk.findings << QStringLiteral("the songs page has no song list");
                break;
            }
            QMetaObject::invokeMethod(list, "toggleMultiSelect");
            QMetaObject::invokeMethod(list, "toggleRow", Q_ARG(int, 0));
            walk.settle();
            spinUntil([&] { return walk.find(QString::fromLatin1(button)); }, 3000);
            walk.checkTexts(QStringLiteral("selection"));
            if (!walk.click(QString::fromLatin1(button)))
                walk.findings << QStringLiteral("the selection bar shows no %1")
                                     .arg(QString::fromLatin1(button));
            walk.shoot(QStringLiteral("selection-") + QString::fromLatin1(button));
            if (list->property("selectionMode").toBool())
                QMetaObject::invokeMethod(list, "toggleMultiSelect");
            walk.settle();
        }

        std::cout << "[walk] selection done after " << took.elapsed() << " ms" << std::endl;
        // The songs page's own menu, entry by entry.
        const auto pageMenuItems = [&] {
            QList<QQuickItem *> items;
            walk.visit(walk.window()->contentItem(), [&](QQuickItem *item) {
                if (item->objectName() == QLatin1String("pageMenuItem") && walk.find(item))
                    items << item;
            });
            return items;
        };
        openSongs();
        walk.click(QStringLiteral("pageMenuButton"));
        const qsizetype pageEntries = pageMenuItems().size();
        if (pageEntries == 0)
            walk.findings << QStringLiteral("the songs page's menu is empty");
        QTest::keyClick(walk.window(), Qt::Key_Escape);
        for (qsizetype entry = 0; entry < pageEntries; ++entry) {
            openSongs();
            walk.click(QStringLiteral("pageMenuButton"));
            const QList<QQuickItem *> items = pageMenuItems();
            if (entry >= items.size() || !items[entry]->isEnabled())
                continue;
            const QString label = items[entry]->property("text").toString();
            walk.click(items[entry]);
            walk.checkTexts(QStringLiteral("page menu ") + label);
            walk.shoot(QStringLiteral("page-menu-") + label);
            QTest::keyClick(walk.window(), Qt::Key_Escape);
        }

        // The artists: the sidebar's entry, a letter held on the index bar, the grid, then an
        // artist opened from a song's menu and its songs tab played.
        router.go(QStringLiteral("/"));
        walk.settle();
        const auto pageIs = [&](const char *name) {
            QQuickItem *page = walk.currentPage();
            return page && page->objectName() == QLatin1String(name);
        };
        walk.click(QStringLiteral("sidebarRow_%1").arg(int(SidebarEntryKind::artists)));
        if (!spinUntil([&] { return walk.find(QStringLiteral("artistRow")); }, 10000))
            walk.findings << QStringLiteral("the artists page shows no artist");
        // Playback started earlier may open the now-playing page over it.
        for (int i = 0; i < 3 && !pageIs("artistsPage"); ++i) {
            router.pop();
            walk.settle();
        }
        walk.checkTexts(QStringLiteral("artists"));
        walk.shoot(QStringLiteral("artists-list"));
        if (QQuickItem *bar = walk.find(QStringLiteral("artistIndexBar"))) {
            const QStringList letters = bar->property("letters").toStringList();
            // The last letter, pressed where the bar draws it.
            const qreal rowHeight = bar->property("rowHeight").toReal();
            const qreal top = (bar->height() - rowHeight * letters.size()) / 2;
            const QPointF at = bar->mapToScene(
                QPointF(bar->width() / 2, top + rowHeight * (letters.size() - 0.5)));
            // A press that arrives while a closing pop-up still holds the mouse is lost: the
            // letter is pressed again then.
            for (int attempt = 0; attempt < 3; ++attempt) {
                QTest::mousePress(walk.window(), Qt::LeftButton, Qt::NoModifier, at.toPoint());
                if (spinUntil(
                        [&] {
                            walk.settle();
                            return walk.find(QStringLiteral("artistLetterBubble")) != nullptr;
                        },
                        1000))
                    break;
                QTest::mouseRelease(walk.window(), Qt::LeftButton, Qt::NoModifier, at.toPoint());
                walk.settle();
            }
            if (!walk.find(QStringLiteral("artistLetterBubble")))
                walk.findings << QStringLiteral("holding a letter shows no bubble");
            walk.shoot(QStringLiteral("artists-letter"));
            QTest::mouseRelease(walk.window(), Qt::LeftButton, Qt::NoModifier, at.toPoint());
            walk.settle();
        } else {
            walk.findings << QStringLiteral("the artists page shows no letter index");
        }
        walk.click(QStringLiteral("artistLayoutButton"));
        spinUntil([&] { return walk.find(QStringLiteral("artistTile")); }, 5000);
        walk.checkTexts(QStringLiteral("artists grid"));
        walk.shoot(QStringLiteral("artists-grid"));
        walk.click(QStringLiteral("artistLayoutButton"));
        walk.settle();
        openSongs();
        if (ContextMenuModel *menu = openSongMenu()) {
            // "View", then "Artist".
            const QString view = QCoreApplication::translate("SongMenu", "View");
            const QString artistEntry = QCoreApplication::translate("SongMenu", "Artist");
            for (int row = 0; row < menu->count(); ++row) {
                const QModelIndex index = menu->index(row);
                if (menu->data(index, ContextMenuModel::LabelRole) != view)
                    continue;
                auto *sub
                    = menu->data(index, ContextMenuModel::SubmenuRole).value<ContextMenuModel *>();
                for (int subRow = 0; sub && subRow < sub->count(); ++subRow)
                    if (sub->data(sub->index(subRow), ContextMenuModel::LabelRole) == artistEntry)
                        sub->trigger(subRow);
            }
            if (shownMenu)
                QMetaObject::invokeMethod(shownMenu, "close");
        }
        spinUntil([&] { return pageIs("artistInfoPage") || pageIs("selectArtistPage"); }, 10000);
        if (pageIs("selectArtistPage")) {
            spinUntil([&] { return walk.find(QStringLiteral("selectArtistTile")); }, 10000);
            walk.checkTexts(QStringLiteral("select artist"));
            walk.shoot(QStringLiteral("select-artist"));
            if (QQuickItem *tile = walk.find(QStringLiteral("selectArtistTile")))
                QMetaObject::invokeMethod(tile, "tapped");
            spinUntil([&] { return pageIs("artistInfoPage"); }, 5000);
        }
        if (!pageIs("artistInfoPage")) {
            walk.findings << QStringLiteral("a song's artist link opens no artist");
        } else {
            QQuickItem *name = walk.find(QStringLiteral("artistInfoName"));
            if (!name || name->property("text").toString().isEmpty())
                walk.findings << QStringLiteral("the artist's page names no artist");
            // The albums tab first, the counts and the rating beside it.
            if (!spinUntil([&] { return walk.find(QStringLiteral("artistAlbumTile")); }, 10000))
                walk.findings << QStringLiteral("the artist's albums tab shows no album");
            walk.checkTexts(QStringLiteral("artist albums"));
            walk.shoot(QStringLiteral("artist-albums"));
            if (QQuickItem *rating = walk.find(QStringLiteral("artistRating")))
                QMetaObject::invokeMethod(rating, "rated", Q_ARG(double, 3.0));
            spinUntil(
                [&] {
                    return walk.find(QStringLiteral("artistRating"))
                        && walk.find(QStringLiteral("artistRating"))
                               ->property("interactive")
                               .toBool();
                },
                10000);
            walk.shoot(QStringLiteral("artist-rated"));
            walk.click(QStringLiteral("artistMoreButton"));
            spinUntil([&] { return walk.find(QStringLiteral("artistFavouriteItem")); }, 3000);
            walk.checkTexts(QStringLiteral("artist more menu"));
            walk.shoot(QStringLiteral("artist-more-menu"));
            if (!walk.click(QStringLiteral("artistFavouriteItem")))
                walk.findings << QStringLiteral("the artist's menu offers no favourite");
            walk.click(QStringLiteral("artistSimilarTabButton"));
            spinUntil(
                [&] {
                    return walk.find(QStringLiteral("similarArtistsNoData"))
                        || walk.find(QStringLiteral("similarArtistRow"));
                },
                10000);
            walk.shoot(QStringLiteral("artist-similar"));
            walk.click(QStringLiteral("artistSongsTabButton"));
            spinUntil([&] { return walk.find(QStringLiteral("artistSongRow")); }, 10000);
            walk.checkTexts(QStringLiteral("artist songs"));
            walk.shoot(QStringLiteral("artist-songs"));
            PlayerManager *player = app.playerManager();
            if (QQuickItem *header = walk.find(QStringLiteral("artistSongsHeader")))
                QMetaObject::invokeMethod(header, "play");
            if (!player || !spinUntil([&] { return player->currentItem().has_value(); }, 10000))
                walk.findings << QStringLiteral("the artist's songs tab plays nothing");
            walk.shoot(QStringLiteral("artist-songs-playing"));

            // The duplicate-song tool from the artist's menu: a second copy of one of the
            // artist's songs, as a server that holds a file twice lists it, makes a group.
            QQuickItem *artistPage = walk.find(QStringLiteral("artistInfoPage"));
            auto *artistInfo = artistPage
                ? artistPage->property("controller").value<ArtistInfoController *>()
                : nullptr;
            std::optional<SongRecord> twin;
            // The tool works on the synced library: a server in direct mode offers it only
            // once direct mode is off, as the library page switches it.
            const std::shared_ptr<MusicService> walkService = currentMusicService();
            const bool wasDirect = walkService && walkService->directMode();
            const auto setDirect = [&](bool on) {
                if (ServerConfig *config = app.settings().musicServer.currentServer())
                    config->directMode = on;
                if (walkService)
                    walkService->config().directMode = on;
            };
            if (wasDirect)
                setDirect(false);
            if (artistInfo && !artistInfo->itemId().isEmpty()) {
                const PagedResult<SongRecord> own
                    = wait(MusicServiceExt::songs(currentMusicService(), 0,
                        {ListFilter{FilterType::artist, artistInfo->itemId()}}));
                if (!own.items.isEmpty()) {
                    Song copy = own.items.first();
                    copy.id += QStringLiteral("-walk-copy");
                    copy.title += QStringLiteral(" (Live)");
                    copy.path = QStringLiteral("/walk/copies/it's $(here).flac");
                    copy.canDelete = true;
                    twin = songRecordFromSong(copy);
                    wait(saveSongRecords({*twin}));
                    wait(artistInfo->load());
                }
            }
            walk.click(QStringLiteral("artistMoreButton"));
            spinUntil([&] { return walk.find(QStringLiteral("artistDuplicatesItem")); }, 3000);
            if (!walk.click(QStringLiteral("artistDuplicatesItem"))) {
                walk.findings << QStringLiteral("the artist's menu offers no duplicate-song tool");
                QTest::keyClick(walk.window(), Qt::Key_Escape);
            } else if (!spinUntil(
                           [&] { return walk.find(QStringLiteral("duplicateGroupRow")); }, 10000)) {
                walk.findings << QStringLiteral("the duplicate-song tool lists no group");
            } else {
                walk.checkTexts(QStringLiteral("duplicate groups"));
                walk.shoot(QStringLiteral("duplicate-groups"));
                walk.click(QStringLiteral("duplicateGroupRow"));
                if (!spinUntil(
                        [&] { return walk.find(QStringLiteral("duplicateDetailCard")); }, 10000))
                    walk.findings << QStringLiteral("a duplicate group shows no copies");
                walk.checkTexts(QStringLiteral("duplicate detail"));
                walk.shoot(QStringLiteral("duplicate-detail"));
                // Keeping the walk's copy asks first; the walk shoots the question and
                // dismisses it, as it does every dialog, and nothing is deleted.
                const qsizetype seen = walk.dialogsSeen.size();
                if (!walk.click(QStringLiteral("duplicateKeepButton"))
                    || !spinUntil([&] { return walk.dialogsSeen.size() > seen; }, 5000)) {
                    walk.findings << QStringLiteral("keeping a copy asks nothing");
                } else {
                    spinUntil([&] { return !app.dialogHost()->hasContent(); }, 3000);
                    walk.settle();
                    int cards = 0;
                    walk.visit(walk.window()->contentItem(), [&](QQuickItem *item) {
                        cards += item->objectName() == QLatin1String("duplicateDetailCard");
                    });
                    if (cards != 2 || (twin && !wait(songRecordById(twin->_id))))
                        walk.findings << QStringLiteral("a dismissed question deleted a copy");
                }
            }
            if (twin)
                wait(deleteSongsByIds({twin->_id}));
            if (wasDirect)
                setDirect(true);
        }

        std::cout << "[walk] artists done after " << took.elapsed() << " ms" << std::endl;
        // A note cut at the fourth line of a list's header reads in full in the text viewer.
        {
            QStringList lines;
            for (int i = 1; i <= 12; ++i)
                lines << QStringLiteral("Line %1 of a long note").arg(i);
            QUrlQuery query;
            query.addQueryItem(QStringLiteral("pageTitle"), QStringLiteral("Walk"));
            query.addQueryItem(QStringLiteral("pageSubTitle"), lines.join(QLatin1Char('\n')));
            router.go(QStringLiteral("/"));
            walk.settle();
            router.push(QStringLiteral("/songs?") + query.toString(QUrl::FullyEncoded));
            const auto cutNote = [&]() -> QQuickItem * {
                QQuickItem *more = walk.find(QStringLiteral("headerSecondLineMore"));
                return more && more->isEnabled() ? more : nullptr;
            };
            const bool cut = spinUntil([&] { return cutNote() != nullptr; }, 10000);
            walk.shoot(QStringLiteral("text-viewer-caller"));
            if (!cut) {
                walk.findings << QStringLiteral("the list's header shows no cut note");
            } else if (!walk.click(cutNote())
                || !spinUntil([&] { return pageIs("textViewerPage"); }, 5000)) {
                walk.findings << QStringLiteral("a cut note opens no text viewer");
            } else {
                QQuickItem *body = walk.find(QStringLiteral("textViewerBody"));
                if (!body || !body->property("text").toString().contains(lines.last()))
                    walk.findings << QStringLiteral("the text viewer shows the note cut");
                walk.checkTexts(QStringLiteral("text viewer"));
                walk.shoot(QStringLiteral("text-viewer"));
            }
        }
        // The music bar: the play queue, the now-playing panel with its output devices and
        // the mini window.
        openSongs();
        walk.click(QStringLiteral("queueButton"));
        walk.shoot(QStringLiteral("music-bar-queue"));
        walkMusicBarMenu(walk, app.playerManager(), true);
        walkNowPlaying(walk, app);
        std::cout << "[walk] now playing done after " << took.elapsed() << " ms" << std::endl;
        walk.click(QStringLiteral("musicBarCover"));
        spinUntil([&] { return walk.find(QStringLiteral("nowPlayingPanel")); }, 3000);
        walk.checkTexts(QStringLiteral("now playing"));
        walk.shoot(QStringLiteral("now-playing"));
        walk.click(QStringLiteral("outputDeviceButton"));
        walk.shoot(QStringLiteral("now-playing-output-devices"));
        if (walk.click(QStringLiteral("nowPlayingMiniWindowButton"))) {
            walk.checkTexts(QStringLiteral("mini window"));
            walk.shoot(QStringLiteral("mini-window"));
            app.windowBloc()->restoreWindow();
            walk.settle();
        }
        walk.click(QStringLiteral("nowPlayingCloseButton"));

        // The genres and radio pages in a further language, as the settings page changes it.
        if (!alsoIn.isEmpty()) {
            UserWalk other(app, alsoIn);
            app.settings().other.language = languageSetting(alsoIn);
            appEventBus().fire(LanguageChangedEvent{});
            other.settle();
            walkGenresAndRadio(other, app, *peer, alsoIn);
            walkMusicBarMenu(other, app.playerManager(), false);
            // The songs page's export question in that language too (its dialog is shot as it
            // opens, then dismissed).
            router.go(QStringLiteral("/"));
            other.settle();
            other.click(songsRow);
            spinUntil([&] { return other.find(QStringLiteral("songRow")); }, 10000);
            other.click(QStringLiteral("pageMenuButton"));
            QQuickItem *exportEntry = nullptr;
            other.visit(other.window()->contentItem(), [&](QQuickItem *item) {
                if (item->objectName() == QLatin1String("pageMenuItem") && other.find(item)
                    && item->property("text").toString()
                        == QCoreApplication::translate("SongListPage", "Export Playlist"))
                    exportEntry = item;
            });
            if (!exportEntry || !other.click(exportEntry))
                other.findings << QStringLiteral("the songs page's menu has no Export Playlist");
            else if (!spinUntil(
                         [&] {
                             other.settle();
                             return other.dialogsSeen.contains(QStringLiteral("ConfirmDialog"));
                         },
                         5000))
                other.findings << QStringLiteral("Export Playlist asks nothing");
            walk.findings << other.findings;
            walk.untranslated << other.untranslated;
            std::cout << "[walk] genres and radio in " << alsoIn.toStdString() << " done after "
                      << took.elapsed() << " ms" << std::endl;
        }

        walkTvLayout(walk, app);
        std::cout << "[walk] TV layout done after " << took.elapsed() << " ms" << std::endl;

        reportWalk(walk, warnings, language, took, WalkDepth::whole);
    }
}

} // namespace

TEST(UserWalk, InEnglish)
{
    walkTheApp(QStringLiteral("en"), QStringLiteral("es"), WalkDepth::whole);
}

TEST(UserWalk, InChinese)
{
    walkTheApp(QStringLiteral("zh"), QStringLiteral("zh_Hant"), WalkDepth::whole);
}

TEST(UserWalk, InTraditionalChinese)
{
    walkTheApp(QStringLiteral("zh_Hant"), {}, WalkDepth::routes);
}

TEST(UserWalk, InSpanish)
{
    walkTheApp(QStringLiteral("es"), {}, WalkDepth::routes);
}
