// The rules of the song details page: the duration text, the path-replacement setting, the
// outside detail address (fully encoded: a "#" or "&" in a path stays in the path) and the
// cached copy named as the song cache names it.
#include "pages/library/song_info/song_info_rules.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QUrlQuery>

#include <gtest/gtest.h>

// Checks the functions of SongInfoRules, one per test and with no state shared between them. Three
// tests walk a local table whose rows pair an input with its expected result; the last one fills a
// temporary folder file by file, so there the order of the steps matters. The path replacement is
// covered twice: split alone, and then as detailLink applies it to a song's path.
TEST(SongInfoRules, DurationsAreMinutesAndSeconds)
{
    // Minutes are not folded into hours, so 3725 s is 62 * 60 + 5 and reads 62:05; a negative
    // length counts as zero.
    const std::pair<qint64, const char *> cases[]
        = {{0, "00:00"}, {65, "01:05"}, {599, "09:59"}, {3725, "62:05"}, {-5, "00:00"}};
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(SongInfoRules::formatDuration(seconds), QString::fromLatin1(text)) << seconds;
}

TEST(SongInfoRules, APathReplacementSplitsAtTheFirstUnescapedComma)
{
    // In the second row the text splits after its first plain comma; both halves lose their
    // backslashes, and later plain commas stay in the replacement. With no plain comma the whole
    // text is the pattern and the replacement is empty.
    const struct
    {
        const char *text;
        const char *pattern;
        const char *replacement;
    } cases[] = {
        {"/music/,/volume1/music/", "/music/", "/volume1/music/"},
        {"a\\,b,c\\,d,e", "a,b", "c,d,e"},
        {"/only/pattern", "/only/pattern", ""},
        {"x\\,y", "x,y", ""},
        {",after", "", "after"},
    };
    for (const auto &c : cases) {
        const auto [pattern, replacement]
            = SongInfoRules::splitPathReplacement(QString::fromLatin1(c.text));
        EXPECT_EQ(pattern, QString::fromLatin1(c.pattern)) << c.text;
        EXPECT_EQ(replacement, QString::fromLatin1(c.replacement)) << c.text;
    }
}

TEST(SongInfoRules, TheDetailLinkCarriesTheWholePath)
{
    const struct
    {
        const char *address;
        // Without a value, or with only blanks as in the last row, the path goes into the link
        // unchanged.
        std::optional<QString> replacement;
        QString path;
        QString expectedPath;
        // Keys of the configured address that must survive; path and target are left out because
        // the link sets them itself.
        QStringList keptKeys;
    } cases[] = {
        {"http://nas.local/songs", QStringLiteral("/music/,/volume1/music/"),
            QStringLiteral("/music/a/b.flac"), QStringLiteral("/volume1/music/a/b.flac"), {}},
        // Only the first occurrence, as plain text (the dot is no pattern).
        {"http://nas.local/songs", QStringLiteral("a.b,X"), QStringLiteral("/a.b/a.b/aXb"),
            QStringLiteral("/X/a.b/aXb"), {}},
        {"http://nas.local/songs?path=old&user=me&target=x", std::nullopt,
            QStringLiteral("/music/Rock & Roll #1/+x%20.flac"),
            QStringLiteral("/music/Rock & Roll #1/+x%20.flac"), {"user"}},
        {"http://nas.local/songs", QStringLiteral("   "), QStringLiteral("/m/晨光.flac"),
            QStringLiteral("/m/晨光.flac"), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const std::optional<QUrl> url
            = SongInfoRules::detailLink(QString::fromLatin1(c.address), c.replacement, c.path);
        ASSERT_TRUE(url);
        EXPECT_TRUE(url->isValid());
        EXPECT_FALSE(url->hasFragment()) << "a \"#\" of the path is no fragment";
        const QUrlQuery query(*url);
        // The third path holds a literal %20, which comes back as written only if its percent sign
        // was itself encoded.
        EXPECT_EQ(query.queryItemValue(QStringLiteral("path"), QUrl::FullyDecoded), c.expectedPath);
        EXPECT_EQ(query.queryItemValue(QStringLiteral("target")), u"detail");
        // The address that already carries path=old must have it replaced, not followed by a
        // second one.
        EXPECT_EQ(query.allQueryItemValues(QStringLiteral("path")).size(), 1);
        QStringList keys;
        for (const auto &item : query.queryItems())
            keys << item.first;
        keys.removeAll(QStringLiteral("path"));
        keys.removeAll(QStringLiteral("target"));
        EXPECT_EQ(keys, c.keptKeys);
        // What is opened is this very text: parsed again, it gives the same path.
        const QUrl again(url->toString(QUrl::FullyEncoded), QUrl::StrictMode);
        // A strict parse repairs nothing, so a badly encoded link would turn invalid and lose its
        // path here.
        EXPECT_EQ(QUrlQuery(again).queryItemValue(QStringLiteral("path"), QUrl::FullyDecoded),
            c.expectedPath);
    }
    EXPECT_FALSE(
        SongInfoRules::detailLink(QStringLiteral("  "), std::nullopt, QStringLiteral("/a")));
}

TEST(SongInfoRules, TheCachedCopyIsNamedAsTheCacheNamesIt)
{
    TempDir dir;
    const QString cache = dir.filePath(QStringLiteral("songs"));
    // Opening a QFile creates the file but not its parent folder.
    QDir().mkpath(cache);
    const auto touch = [&cache](const QString &name) {
        QFile file(QDir(cache).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    };
    SongRecord flac;
    flac._id = QStringLiteral("subsonic_srv_42");
    flac.suffix = QStringLiteral("flac");
    EXPECT_FALSE(SongInfoRules::cachedPath(cache, flac, QStringLiteral("mp3")));
    touch(QStringLiteral("subsonic_srv_42.mp3"));
    EXPECT_EQ(SongInfoRules::cachedPath(cache, flac, QStringLiteral("mp3")),
        QDir(cache).filePath(QStringLiteral("subsonic_srv_42.mp3")))
        << "the transcoded copy";
    // The mp3 copy does not answer a request for opus.
    EXPECT_FALSE(SongInfoRules::cachedPath(cache, flac, QStringLiteral("opus")));
    touch(QStringLiteral("subsonic_srv_42.flac"));
    EXPECT_EQ(SongInfoRules::cachedPath(cache, flac, QStringLiteral("mp3")),
        QDir(cache).filePath(QStringLiteral("subsonic_srv_42.flac")))
        << "the original first";
    // A row key or suffix that would leave the folder names a file inside it, as the cache does.
    SongRecord crafted;
    crafted._id = QStringLiteral("../../etc/subsonic_srv_42");
    crafted.suffix = QStringLiteral("../flac");
    touch(QStringLiteral("subsonic_srv_42.mp3"));
    // The flac from above is still there, yet the mp3 is expected: the key is cut to its last
    // part, but the suffix "../flac" is not read as flac.
    EXPECT_EQ(SongInfoRules::cachedPath(cache, crafted, QStringLiteral("mp3")),
        QDir(cache).filePath(QStringLiteral("subsonic_srv_42.mp3")));
}
