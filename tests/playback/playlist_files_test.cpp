/*
 * Checks the reading and writing of playlist files in two formats, m3u and plain text, against
 * golden files and against text given inline. A test asks for a service by extension or builds one
 * directly, lets it turn a file or bytes into a PlaylistFile, and compares the entries with ones
 * built by the helpers below. The export tests go the other way, from songs to lines, and one
 * round trip joins the two directions. The last tests cover the file names made from playlist
 * titles, with their limit of 200 UTF-8 bytes.
 */
#include "playback/playlist_files.h"
#include "playback_fixtures.h"

#include "support/temp_dir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// The macro has to be a string literal, since it is joined to the folder name at compile time.
QString golden(const char *name)
{
    return QStringLiteral(TONVALE_TEST_SOURCE_DIR "/playback/playlists/") + QString::fromUtf8(name);
}

// A missing artist or path stays unset instead of becoming an empty string, so comparing an
// expected entry with a parsed one also checks that the parser left out what the file does not
// say.
PlaylistEntry entry(const char *title, std::optional<const char *> artist = {},
    std::optional<const char *> path = {})
{
    PlaylistEntry e;
    e.title = QString::fromUtf8(title);
    if (artist)
        e.artist = QString::fromUtf8(*artist);
    if (path)
        e.path = QString::fromUtf8(*path);
    return e;
}

// Passing "" sets an empty path, which is a different case from passing none: the export test with
// the odd names relies on the first, two of the songs in exportedSongs() on the second.
Song song(
    const char *title, QStringList artists, qint64 duration, std::optional<const char *> path = {})
{
    Song s;
    s.title = QString::fromUtf8(title);
    s.artists = std::move(artists);
    s.duration = duration;
    if (path)
        s.path = QString::fromUtf8(*path);
    return s;
}

// The golden export files and the round trip share these three songs, so a change here needs new
// golden files too. They cover a song with a path, a title with a comma and two artists, and an
// artist whose name holds a dash without spaces.
QList<Song> exportedSongs()
{
    return {song("Morning Song", {QStringLiteral("Lakeside")}, 215, "Music/Lakeside/06.flac"),
        song("七里香, Live", {QStringLiteral("周杰伦"), QStringLiteral("费玉清")}, 200),
        song("Night Tide", {QStringLiteral("Sea-Side")}, 180)};
}

TEST(PlaylistFiles, AnM3uFileWithWindowsLineEndsAndChineseNames)
{
    const auto service = PlaylistFileService::forExtension(QStringLiteral("m3u"));
    ASSERT_TRUE(service);
    const PlaylistFile file = service->readPlaylist(golden("windows_line_ends.m3u"));
    EXPECT_EQ(file.name, QStringLiteral("周末 Mix"));
    // The lists are compared as a whole, so the order counts, and an entry with a title alone must
    // have both artist and path unset.
    const QList<PlaylistEntry> expected{
        entry("Morning Song", "Lakeside", "Music/Lakeside/06.flac"),
        entry("Morning Song"),
        // The split is at " - ": a dash inside a name stays.
        entry("Night Tide", "Sea-Side", "Music/海边/夜潮.mp3"),
        // Everything after the first comma is the display text.
        entry("七里香, Live", "周杰伦"),
    };
    EXPECT_EQ(file.entries, expected);
}

TEST(PlaylistFiles, MalformedFilesFailWhole)
{
    const M3uPlaylistFileService m3u;
    EXPECT_THROW(m3u.readPlaylist(golden("no_such_file.m3u8")), PlaylistFileError);
    // The second and third texts have a comma but no number before it. One bad line has to fail
    // the whole parse instead of being skipped.
    const char *const broken[] = {
        "#EXTINF:215\nMusic/a.flac\n", // no comma
        "#EXTINF:abc,A - B\n",
        "#EXTINF:,A - B\n",
    };
    for (const char *text : broken)
        EXPECT_THROW(m3u.parse(QByteArray(text)), PlaylistFileError) << text;
    // The bytes 0xFF and 0xFE cannot occur in UTF-8. The rest of the line is a well-formed entry,
    // so for the m3u service the failure can come from the encoding alone.
    const QByteArray notUtf8("#EXTINF:1,A - \xff\xfe\n");
    EXPECT_THROW(m3u.parse(notUtf8), PlaylistFileError);
    EXPECT_THROW(TxtPlaylistFileService().parse(notUtf8), PlaylistFileError);
}

// What other players write: lengths with a fraction or -1, and files made only of paths.
TEST(PlaylistFiles, DecimalLengthsAndPathOnlyEntriesRead)
{
    const M3uPlaylistFileService m3u;
    const PlaylistFile decimal = m3u.readPlaylist(golden("bad_length.m3u8"));
    EXPECT_EQ(decimal.entries,
        (QList<PlaylistEntry>{
            entry("Morning Song", "Lakeside", "Music/06.flac"), entry("Night Song", "Lakeside")}));
    const PlaylistFile pathFirst = m3u.readPlaylist(golden("path_first.m3u8"));
    EXPECT_EQ(pathFirst.entries,
        (QList<PlaylistEntry>{
            entry("06", {}, "Music/Lakeside/06.flac"), entry("Morning Song", "Lakeside")}));
    // Music/b.mp3 follows an #EXTINF line and belongs to entry B, while the next two lines have
    // none before them and become entries of their own. Their titles are the last part of the path
    // without its suffix, with both kinds of slash as separators: C:\Music\c.flac gives c.
    const PlaylistFile mixed = m3u.parse(QByteArray("#EXTM3U\n#EXTINF:-1,A - B\nMusic/b.mp3\n"
                                                    "C:\\Music\\c.flac\n/srv/d\n"));
    EXPECT_EQ(mixed.entries,
        (QList<PlaylistEntry>{entry("B", "A", "Music/b.mp3"), entry("c", {}, "C:\\Music\\c.flac"),
            entry("d", {}, "/srv/d")}));
}

TEST(PlaylistFiles, ATextFileHasOneSongALineTitleFirst)
{
    // The extension is given in upper case, so the lookup has to ignore case.
    const auto service = PlaylistFileService::forExtension(QStringLiteral("TXT"));
    ASSERT_TRUE(service);
    const PlaylistFile file = service->readPlaylist(golden("songs.txt"));
    EXPECT_FALSE(file.name);
    // The third title contains " - " itself, so the artist has to be taken from the last separator
    // of the line. A line without a separator is all title.
    const QList<PlaylistEntry> expected{
        entry("Morning Song", "Lakeside"),
        entry("七里香", "周杰伦"),
        entry("Song - Remix", "Lakeside/Sea"),
        entry("No Artist"),
    };
    EXPECT_EQ(file.entries, expected);
}

TEST(PlaylistFiles, ExportsWriteTheGoldenLines)
{
    // join() puts no line break after the last line, so the golden file has to end without one.
    // Comparing bytes also fixes the encoding and the line ends.
    const QStringList m3u
        = M3uPlaylistFileService().playlistLines(QStringLiteral("周末 Mix"), exportedSongs());
    EXPECT_EQ(m3u.join(QLatin1Char('\n')).toUtf8(), bytesOf(golden("export.m3u8")));
    const QStringList txt
        = TxtPlaylistFileService().playlistLines(QStringLiteral("周末 Mix"), exportedSongs());
    EXPECT_EQ(txt.join(QLatin1Char('\n')).toUtf8(), bytesOf(golden("export.txt")));

    // An empty path still gives its line; a line break in a name never starts a line.
    const QStringList odd = M3uPlaylistFileService().playlistLines(
        QStringLiteral("a\nb"), {song("x\n/etc/passwd", {QStringLiteral("y")}, 1, "")});
    // If the line break were kept, /etc/passwd would stand on a line of its own and be read back
    // as the path of a song. The last item is the line of the empty path.
    EXPECT_EQ(odd, (QStringList{"#EXTM3U", "#PLAYLIST:a b", "#EXTINF:1,y - x /etc/passwd", ""}));
}

TEST(PlaylistFiles, AnExportedFileImportsBackToTheSameEntries)
{
    TempDir dir;
    // The extension made by playlistFileName() has to lead back to a service of the same type.
    // Paths and the playlist's name are compared for m3u8 only, since the text format carries
    // neither.
    for (const PlaylistFileType type : {PlaylistFileType::m3u8, PlaylistFileType::txt}) {
        const QString name = playlistFileName(QStringLiteral("周末 Mix"), type);
        const auto service = PlaylistFileService::forExtension(fileExtensionOf(name));
        ASSERT_TRUE(service);
        EXPECT_EQ(service->type(), type);
        const QString path = dir.filePath(name);
        ASSERT_TRUE(writePlaylistFile(
            path, service->playlistLines(QStringLiteral("周末 Mix"), exportedSongs())));
        const PlaylistFile read = service->readPlaylist(path);
        // Stops on a wrong count, because at(i) below must not go past the end.
        ASSERT_EQ(read.entries.size(), 3);
        const QList<Song> songs = exportedSongs();
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(read.entries.at(i).title, songs.at(i).title);
            // Several artists come back as one string: 周杰伦 and 费玉清 are read as 周杰伦/费玉清.
            EXPECT_EQ(read.entries.at(i).artist, songs.at(i).artists.join(QLatin1Char('/')));
            if (type == PlaylistFileType::m3u8) {
                EXPECT_EQ(read.entries.at(i).path, songs.at(i).path);
            }
        }
        if (type == PlaylistFileType::m3u8) {
            EXPECT_EQ(read.name, QStringLiteral("周末 Mix"));
        }
    }
}

TEST(PlaylistFiles, AFileLargerThanAReadBlockKeepsWholeLines)
{
    TempDir dir;
    QList<Song> songs;
    // An entry takes two lines of about 57 bytes together, some 280 KB in all, and its names hold
    // three-byte characters, so a block can end inside a line or a character. qPrintable()
    // converts to the local 8-bit encoding while song() decodes UTF-8, so the two have to agree;
    // the temporary text lives until song() has copied it.
    for (int i = 0; i < 5000; ++i)
        songs << song(qPrintable(QStringLiteral("歌曲 %1").arg(i)), {QStringLiteral("歌手")}, i,
            qPrintable(QStringLiteral("Music/专辑/%1.flac").arg(i)));
    const M3uPlaylistFileService m3u;
    const QString path = dir.filePath(QStringLiteral("big.m3u8"));
    ASSERT_TRUE(writePlaylistFile(path, m3u.playlistLines(QStringLiteral("big"), songs)));
    // Guards the test itself: a smaller file might fit in one read and prove nothing about block
    // edges.
    ASSERT_GT(QFile(path).size(), 128 * 1024);
    const PlaylistFile read = m3u.readPlaylist(path);
    ASSERT_EQ(read.entries.size(), 5000);
    EXPECT_EQ(read.entries.at(4321).title, QStringLiteral("歌曲 4321"));
    EXPECT_EQ(read.entries.at(4321).path, QStringLiteral("Music/专辑/4321.flac"));
}

TEST(PlaylistFiles, ServicesByExtension)
{
    const struct
    {
        const char *extension;
        std::optional<PlaylistFileType> type;
    } cases[] = {{"m3u", PlaylistFileType::m3u8}, {"M3U8", PlaylistFileType::m3u8},
        {"txt", PlaylistFileType::txt}, {"Txt", PlaylistFileType::txt}, {"pls", std::nullopt},
        {"", std::nullopt}};
    for (const auto &c : cases) {
        const auto service = PlaylistFileService::forExtension(QString::fromLatin1(c.extension));
        // A null service is turned into an empty optional, so known and unknown extensions go
        // through the same comparison.
        EXPECT_EQ(service ? std::optional(service->type()) : std::nullopt, c.type) << c.extension;
    }
    // The text after the last dot is taken, with its case kept. A name without a dot comes back
    // whole, not empty.
    EXPECT_EQ(fileExtensionOf(QStringLiteral("list.backup.M3U")), QStringLiteral("M3U"));
    EXPECT_EQ(fileExtensionOf(QStringLiteral("list")), QStringLiteral("list"));
    EXPECT_EQ(playlistFileExtensions(PlaylistFileType::m3u8),
        (QStringList{QStringLiteral("m3u"), QStringLiteral("m3u8")}));
}

TEST(PlaylistFiles, ExportNamesAreSafeFileNames)
{
    // In the second case each .. and each / turns into one underscore, so ../../etc/passwd gets
    // four of them before etc. Control characters, the null character included, are replaced too,
    // and a name of blanks falls back to playlist.
    const struct
    {
        QString name;
        PlaylistFileType type;
        QString file;
    } cases[] = {
        {QStringLiteral("周末 Mix"), PlaylistFileType::m3u8, QStringLiteral("周末 Mix.m3u8")},
        {QStringLiteral("../../etc/passwd"), PlaylistFileType::txt,
            QStringLiteral("____etc_passwd.txt")},
        {QStringLiteral("a\\b/c"), PlaylistFileType::txt, QStringLiteral("a_b_c.txt")},
        {QStringLiteral(".."), PlaylistFileType::txt, QStringLiteral("_.txt")},
        {QString::fromUtf8("tab\there\x01"), PlaylistFileType::txt,
            QStringLiteral("tab_here_.txt")},
        {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), PlaylistFileType::txt,
            QStringLiteral("a_b.txt")},
        {QStringLiteral("   "), PlaylistFileType::m3u8, QStringLiteral("playlist.m3u8")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(playlistFileName(c.name, c.type), c.file) << c.name.toStdString();

    const QString longName = QString(150, QChar(0x6B4C)); // 450 bytes of 歌
    const QString file = playlistFileName(longName, PlaylistFileType::m3u8);
    EXPECT_LE(file.toUtf8().size(), 200);
    EXPECT_TRUE(file.endsWith(QStringLiteral(".m3u8")));
    // The suffix takes 5 of the 200 bytes, which leaves 195 for the name, and 195 / 3 = 65.
    EXPECT_EQ(file.size(), 65 + 5); // whole characters of 3 bytes each
    // An emoji is a pair of QChars and four bytes in UTF-8, so the cut has to count bytes yet fall
    // between whole pairs.
    const QString emoji
        = QString(80, QChar(0x41)) + QString::fromUtf8("😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀");
    const QString cut = playlistFileName(emoji, PlaylistFileType::txt);
    EXPECT_LE(cut.toUtf8().size(), 200);
    EXPECT_FALSE(cut.toUtf8().contains("\xef\xbf\xbd")); // no half pair left behind
}

// Titles of a hundred thousand characters are cut in one pass to the same names.
TEST(PlaylistFiles, AVeryLongTitleGivesANameOfTwoHundredBytes)
{
    struct Case
    {
        const char *name;
        QString title;
        QString file;
    };
    const QString emoji = QString::fromUtf8("😀");
    // With 195 bytes left for the name, the third title keeps its letter and 48 emoji, 1 + 48 * 4
    // = 193 bytes, since one more would make 197. In the last title every ../ shrinks to two
    // underscores, and the limit applies after that: a cut made first would leave 130 of them.
    const Case cases[] = {
        {"letters", QString(100000, u'a'), QString(195, u'a') + u".m3u8"_qs},
        {"three-byte characters", QString(100000, QChar(0x6B4C)),
            QString(65, QChar(0x6B4C)) + u".m3u8"_qs},
        {"pairs after one letter", u"a"_qs + emoji.repeated(50000),
            u"a"_qs + emoji.repeated(48) + u".m3u8"_qs},
        {"dots and slashes", u"../"_qs.repeated(33334), u"_"_qs.repeated(195) + u".m3u8"_qs},
    };
    for (const Case &c : cases) {
        const QString file = playlistFileName(c.title, PlaylistFileType::m3u8);
        EXPECT_EQ(file, c.file) << c.name;
        EXPECT_LE(file.toUtf8().size(), 200) << c.name;
    }
}

} // namespace
