// The artist page's pure rules: the biography as plain text, the unorganized-song detection and
// the order of the albums tab.
#include "pages/library/artists/artist_albums_tab_controller.h"
#include "pages/library/artists/artist_info_controller.h"
#include "pages/library/artists/unorganized_songs.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

SongRecord songAtPath(int n, const std::optional<QString> &path)
{
    Song s;
    s.id = QStringLiteral("s%1").arg(n);
    s.title = QStringLiteral("Song %1").arg(n);
    s.serverType = QStringLiteral("subsonic");
    s.serverId = QStringLiteral("srv");
    s.path = path;
    return SongRecord(s);
}

// Songs named by depth: "4" is a/b/c/x.flac, "5" one folder deeper, "-" no path.
QList<SongRecord> songsOfDepths(const QString &depths)
{
    QList<SongRecord> songs;
    int n = 0;
    for (const QChar c : depths) {
        if (c == QLatin1Char('-')) {
            songs << songAtPath(n++, std::nullopt);
            continue;
        }
        QStringList parts;
        for (int i = 1; i < c.digitValue(); ++i)
            parts << QStringLiteral("d%1").arg(i);
        parts << QStringLiteral("x%1.flac").arg(n);
        songs << songAtPath(n++, parts.join(QLatin1Char('/')));
    }
    return songs;
}

QStringList idsOf(const QList<SongRecord> &songs)
{
    QStringList ids;
    for (const SongRecord &s : songs)
        ids << s.id;
    return ids;
}

AlbumRecord albumOf(const char *id, std::optional<qint64> year, std::optional<QString> sortTitle)
{
    AlbumRecord record;
    record.album.id = QString::fromLatin1(id);
    record.album.title = QString::fromLatin1(id);
    record.album.year = year;
    record.album.titleAlpha = sortTitle;
    return record;
}

} // namespace

TEST(ArtistInfoRules, TheBiographyKeepsItsTextWithoutTags)
{
    struct Case
    {
        const char *biography;
        const char *shown;
    };
    const Case cases[] = {
        // A one-line biography in a paragraph keeps its text.
        {"<p>Born in Lyon, plays the cello.</p>", "Born in Lyon, plays the cello."},
        // The closing "read more" link goes with its text.
        {"A band from Oslo. <a href=\"https://www.last.fm/music/X\">Read more on Last.fm</a>",
            "A band from Oslo."},
        // A link inside the text keeps its words.
        {"Signed to <a href=\"x\">Warp</a> in 1998, still there.",
            "Signed to Warp in 1998, still there."},
        {"Line one<br/>line two", "Line one\nline two"},
        {"Simon &amp; Garfunkel", "Simon & Garfunkel"},
        // A lone angle bracket is text, not a tag.
        {"3 < 4 and plain", "3 < 4 and plain"},
        {"   ", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ArtistInfoController::plainBiography(QString::fromUtf8(c.biography)),
            QString::fromUtf8(c.shown))
            << c.biography;
    }
}

TEST(ArtistInfoRules, UnorganizedSongsAreTheOnesOffTheLargestDepths)
{
    struct Case
    {
        const char *depths;
        QStringList unorganized;
    };
    const Case cases[] = {
        {"445444444", {}}, // 9 songs: too few
        // 8 at depth 4, 3 at 5, 1 at 3: depth 5's group first (it appeared first), then 3.
        {"454454444534", {"s1", "s4", "s9", "s10"}},
        {"4444455555", {}}, // two largest groups
        {"4444555566", {"s8", "s9"}},
        {"---------4", {}}, // one group only
        // The pathless song counts towards the 10 only.
        {"44444-5555", {"s6", "s7", "s8", "s9"}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(idsOf(findUnorganizedSongs(songsOfDepths(QString::fromLatin1(c.depths)))),
            c.unorganized)
            << c.depths;
    }
}

TEST(ArtistInfoRules, BackslashesAndBlanksDoNotChangeTheDepth)
{
    QList<SongRecord> songs;
    for (int i = 0; i < 9; ++i)
        songs << songAtPath(i, QStringLiteral("D:/Music/A/x%1.mp3").arg(i));
    // The same depth written with backslashes and with blanks around it: nothing is off.
    songs << songAtPath(9, QStringLiteral("D:\\Music\\A\\y.mp3"));
    songs << songAtPath(10, QStringLiteral("  D:/Music/A/z.mp3  "));
    EXPECT_TRUE(findUnorganizedSongs(songs).isEmpty());
    // A leading slash adds an (empty) part.
    songs << songAtPath(11, QStringLiteral("/D:/Music/A/w.mp3"));
    EXPECT_EQ(idsOf(findUnorganizedSongs(songs)), QStringList{QStringLiteral("s11")});
}

TEST(ArtistInfoRules, TheAlbumOrderIsAStrictWeakOrdering)
{
    const QList<AlbumRecord> albums{albumOf("a", 2001, std::nullopt),
        albumOf("b", 2001, QStringLiteral("b")), albumOf("c", std::nullopt, QStringLiteral("z")),
        albumOf("d", 2010, QStringLiteral("a")), albumOf("e", 2001, QString()),
        albumOf("f", 2010, QStringLiteral("m"))};
    const auto before = &ArtistAlbumsTabController::albumBeforeByYear;
    for (const AlbumRecord &x : albums) {
        EXPECT_FALSE(before(x, x)) << x.album.id.toStdString();
        for (const AlbumRecord &y : albums) {
            // Never both ways; a missing title counts as "" on both sides.
            EXPECT_FALSE(before(x, y) && before(y, x))
                << x.album.id.toStdString() << " " << y.album.id.toStdString();
        }
    }
    // A title against none: the same answer seen from either side.
    EXPECT_TRUE(before(albums[1], albums[0]));
    EXPECT_FALSE(before(albums[0], albums[1]));
    QList<AlbumRecord> sorted = albums;
    std::sort(sorted.begin(), sorted.end(), before);
    QStringList order;
    for (const AlbumRecord &a : sorted)
        order << a.album.id;
    // Newest year first, titles descending; none and "" are equal, so their order is stable.
    EXPECT_EQ(order.mid(0, 3), (QStringList{"f", "d", "b"}));
    EXPECT_EQ(order.last(), QStringLiteral("c"));
}
