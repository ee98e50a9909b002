/*
 * Compares two ways of reading a server answer: SubsonicRecordReader, which goes from bytes to
 * records in one pass, and a reference that parses the whole answer into a tree and calls the
 * reader function for each record. Both get the same body, and must agree on the outcome (records,
 * a parse error or a refused value), on the error message and on the text of each record. The
 * fieldsOf and textState helpers turn records into comparable text, after creation times taken
 * from the clock have been aligned.
 */
#include "core/http/http_response.h"
#include "service/model/entities.h"
#include "service/model/model_read_error.h"
#include "service/model/xml_element.h"
#include "service/subsonic/subsonic_readers.h"
#include "service/subsonic/subsonic_record_reader.h"
#include "service/subsonic/subsonic_response_info.h"

#include <gtest/gtest.h>

namespace {

// The inner text is inserted as it is, without escaping, so a case can also pass markup that
// breaks the answer.
QByteArray recordAnswer(const QByteArray &inner)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?><subsonic-response xmlns="http://subsonic.org/restapi" status="ok" version="1.16.1">)"
        + inner + "</subsonic-response>";
}

// Every field of a record, with the null-or-empty state of each text: a store binds a null
// text as NULL.
QString textState(const QString &text)
{
    // Comparing two QStrings treats null and empty as equal, so the difference has to be spelled
    // out: null gives <null>, empty gives a pair of quotes.
    return text.isNull() ? QStringLiteral("<null>") : u'"' + text + u'"';
}
QString textState(const std::optional<QString> &text)
{
    return text ? textState(*text) : QStringLiteral("<none>");
}
// Keeps an empty list, [], apart from a list with one null entry, [<null>], or one empty entry.
QString textState(const QStringList &texts)
{
    QStringList out;
    for (const QString &text : texts)
        out << textState(text);
    return u'[' + out.join(u',') + u']';
}

// Writes a song as one text, so that a mismatch shows the whole record. A field that neither this
// text nor toString contains can differ between the readers without failing a test, so new fields
// belong here as well.
QString fieldsOf(const Song &song)
{
    // Times are written with milliseconds, so even a difference within the same second is noticed;
    // a missing time is written as "-".
    return song.toString() + u" origin " + song.serverType + u'/' + song.serverId + u'/'
        + song.sectionId + u" texts " + textState(song.id) + textState(song.title)
        + textState(song.album) + textState(song.albumId) + textState(song.type)
        + textState(song.artists) + textState(song.artistIds) + textState(song.coverArtId)
        + textState(song.contentType) + textState(song.suffix) + textState(song.path) + u" times "
        + (song.createTime ? song.createTime->toString(Qt::ISODateWithMs) : QStringLiteral("-"))
        + u'/' + (song.starred ? song.starred->toString(Qt::ISODateWithMs) : QStringLiteral("-"));
}

// The album counterpart adds the rating and the sort texts, with the same markers for null and
// missing values.
QString fieldsOf(const Album &album)
{
    return album.toString() + u" origin " + album.serverType + u'/' + album.serverId + u" rest "
        + textState(album.title) + textState(album.albumArtists) + textState(album.albumArtistIds)
        + textState(album.titleAlpha) + textState(album.artistAlpha) + QString::number(album.rating)
        + u'/' + (album.starred ? album.starred->toString(Qt::ISODateWithMs) : QStringLiteral("-"));
}

// Song count and rating are optional for an artist, so an unset one is written as "-" and stays
// distinct from 0.
QString fieldsOf(const Artist &artist)
{
    return artist.toString() + u" origin " + artist.serverType + u'/' + artist.serverId + u" rest "
        + textState(artist.itemId) + textState(artist.name) + textState(artist.artistImageUrl)
        + textState(artist.indexLetter) + QString::number(artist.albumCount) + u'/'
        + (artist.songCount ? QString::number(*artist.songCount) : QStringLiteral("-")) + u'/'
        + (artist.rating ? QString::number(*artist.rating) : QStringLiteral("-"))
        + (artist.starred ? artist.starred->toString(Qt::ISODateWithMs) : QStringLiteral("-"));
}

// A creation time left to the moment of reading differs between two readings by the time
// between them: within a minute it counts as the same.
void alignReadingTimes(const QList<Song> &tree, QList<Song> &stream)
{
    // Runs before the sizes are compared, so it stops at the shorter list.
    for (qsizetype i = 0; i < std::min(tree.size(), stream.size()); ++i) {
        const auto &a = tree[i].createTime;
        auto &b = stream[i].createTime;
        // Copying the reference time makes the two texts equal. A gap of 59 seconds is evened out
        // this way; one of 60 or more is left to fail the comparison.
        if (a && b && a->isValid() && b->isValid() && std::abs(a->secsTo(*b)) < 60)
            b = a;
    }
}
// The album's creation time is not optional, so validity alone decides whether there is a time to
// align.
void alignReadingTimes(const QList<Album> &tree, QList<Album> &stream)
{
    for (qsizetype i = 0; i < std::min(tree.size(), stream.size()); ++i) {
        if (tree[i].createdTime.isValid() && stream[i].createdTime.isValid()
            && std::abs(tree[i].createdTime.secsTo(stream[i].createdTime)) < 60)
            stream[i].createdTime = tree[i].createdTime;
    }
}

// What the readers of the answer's tree make of it: the way the client read every answer
// before, kept as the reference.
struct TreeOutcome
{
    // Records are set on success alone. Without them, refused tells a value the readers rejected
    // from text that could not be parsed, which leaves its message in error.
    std::optional<SubsonicRecordReader::Records> records;
    QString error;
    bool refused = false;
};

TreeOutcome readAsTree(const QByteArray &body, const QString &songName, bool withAlbums)
{
    TreeOutcome outcome;
    // The entire body is parsed before any record is read, so broken text anywhere wins over a
    // refused value earlier in it. The one-pass reader has to reproduce this.
    const auto root = XmlElement::parse(body, &outcome.error);
    if (!root)
        return outcome;
    SubsonicRecordReader::Records records;
    try {
        const SubsonicResponseInfo info = SubsonicResponseInfo::fromEnvelope(*root);
        // An answer without a payload is no failure: it gives empty record lists.
        if (info.first()) {
            // Only direct children of the first payload are looked at, so a song inside an album
            // or in a second payload is not collected.
            for (const XmlElement &child : info.first()->children) {
                if (child.name == songName)
                    records.songs.append(songFromSubsonic(child, QStringLiteral("srv")));
                else if (withAlbums && child.name == u"album")
                    records.albums.append(albumFromSubsonic(child, QStringLiteral("srv")));
                else if (withAlbums && child.name == u"artist")
                    records.artists.append(artistFromSubsonic(child, QStringLiteral("srv")));
            }
        }
    } catch (const ModelReadError &) {
        // One refused value gives up the whole answer; records already collected are dropped.
        outcome.refused = true;
        return outcome;
    }
    outcome.records = std::move(records);
    return outcome;
}

// Artists have no creation time to align, but the template below calls this for each record type.
// The overload has to stand before the template so that the call finds it.
void alignReadingTimes(const QList<Artist> &, QList<Artist> &) { }

// Takes the stream's list by value because the alignment changes it, while the tree's list stays
// the reference.
template <typename Record> void expectSameRecords(const QList<Record> &tree, QList<Record> stream)
{
    alignReadingTimes(tree, stream);
    // Ends this function on a size mismatch, before the loop could index past the end of the
    // shorter list.
    ASSERT_EQ(tree.size(), stream.size());
    for (qsizetype i = 0; i < tree.size(); ++i) {
        SCOPED_TRACE(i);
        // Converted to std::string so that a failure prints readable text.
        EXPECT_EQ(fieldsOf(tree[i]).toStdString(), fieldsOf(stream[i]).toStdString());
    }
}

// Runs both readers on the same body and compares how they ended before looking at any record, so
// a case may expect success, a parse error or a refusal without saying which.
void expectSameAsTree(const QByteArray &body, const QString &songName, bool withAlbums)
{
    const TreeOutcome tree = readAsTree(body, songName, withAlbums);
    QString error;
    std::optional<SubsonicRecordReader::Records> stream;
    bool refused = false;
    // Only ModelReadError counts as a refusal; another exception leaves the function and fails the
    // test.
    try {
        stream
            = SubsonicRecordReader(QStringLiteral("srv"), songName, withAlbums).read(body, &error);
    } catch (const ModelReadError &) {
        refused = true;
    }
    EXPECT_EQ(refused, tree.refused);
    EXPECT_EQ(stream.has_value(), tree.records.has_value());
    EXPECT_EQ(error.toStdString(), tree.error.toStdString());
    // If both readers gave no records, that agreement is already checked above; if just one did,
    // the failure is already recorded. Either way there is nothing left to compare.
    if (!stream || !tree.records)
        return;
    expectSameRecords(tree.records->songs, stream->songs);
    expectSameRecords(tree.records->albums, stream->albums);
    expectSameRecords(tree.records->artists, stream->artists);
}

// Carries both parent and albumId, so the choice between them is compared as well.
const char *const kFullSong
    = R"(<song id="s1" parent="p1" isDir="false" title="Low" album="First" artist="Ann" artistId="a1" track="3" discNumber="2" year="1999" genre="Pop" coverArt="c1" size="1234" userRating="4" contentType="audio/flac" suffix="flac" starred="2024-01-02T03:04:05Z" duration="213" bitRate="320" path="x/y.flac" playCount="7" type="music" created="2023-05-06T07:08:09.123Z" albumId="al1"/>)";

} // namespace

// The answers a server sends, and odd ones: each read in one pass gives every record, field
// for field, as the readers of the answer's tree give it.
TEST(SubsonicRecordReader, ReadsEveryFieldAsTheTreeReaders)
{
    struct Case
    {
        const char *name;
        QByteArray inner;
    };
    // No expected values are written down: a case demands that both readers agree. A new odd input
    // therefore needs just a name and its markup, but a mistake shared by both readers would not
    // show here.
    const Case cases[] = {
        {"a full song", QByteArray("<searchResult3>") + kFullSong + "</searchResult3>"},
        {"an empty page", "<searchResult3/>"},
        {"no payload", ""},
        {"bare songs: defaults, no creation time",
            R"(<searchResult3><song id="a"/><song/><song id="" title="" album="" artist="" path="" suffix="" year="" created=""/></searchResult3>)"},
        {"the songs of an album share texts; the next album's differ",
            R"(<searchResult3><song id="1" album="A" albumId="x" artist="P" contentType="audio/mpeg" suffix="mp3" type="music"/><song id="2" album="A" albumId="x" artist="P" contentType="audio/mpeg" suffix="mp3" type="music"/><song id="3" album="B" albumId="y" artist="" contentType="audio/mpeg" suffix="" type="music"/><song id="4" album="" albumId="y"/></searchResult3>)"},
        {"entities, character references and text beyond the BMP",
            R"(<searchResult3><song id="&#x1F3B5;&amp;1" title="Tom &amp; Jerry &lt;live&gt; &quot;x&quot; &apos;y&apos;" album="&#20320;&#22909; 𠀀𝄞" artist="王菲 😀" path="a&#10;b&#9;c" created="2015-01-01T00:00:00.000Z"/></searchResult3>)"},
        {"OpenSubsonic artists and other children",
            R"(<searchResult3><song id="s" artist="ignored" artistId="ig"><genres name="Pop"/><artists id="1" name="A"><artists id="nested" name="no"/></artists><replayGain trackGain="1"/><artists name="B"/><artists id="3"/><albumArtists id="9" name="Z"/></song></searchResult3>)"},
        {"numbers at the edges: negative, spaced, signed, beyond 18 digits, years not numbers",
            R"(<searchResult3><song id="n" size="-5" duration="-1" bitRate=" 320 " playCount="+3" track="999999999999999999" discNumber="0" year="nineteen" userRating="-2"/><song id="m" year=" 1999 " track="007"/></searchResult3>)"},
        {"dates: local, with offsets, without time, not dates",
            R"(<searchResult3><song id="d1" created="2023-05-06T07:08:09" starred="2024-01-02T03:04:05+08:00"/><song id="d2" created="2023-05-06" starred="garbage"/><song id="d3" created="not a date"/></searchResult3>)"},
        {"cover id forms",
            R"(<searchResult3><song id="c1" coverArtId="x"/><song id="c2" coverArt="" coverArtId="y"/></searchResult3>)"},
        {"attributes with a namespace prefix: the first of a local name wins",
            R"(<searchResult3 xmlns:x="urn:x"><song x:title="prefixed" title="plain" id="p"/></searchResult3>)"},
        {"records outside the payload's children are not records",
            R"(<searchResult3><album id="al"><song id="inner"/></album><song id="outer"/></searchResult3><searchResult3><song id="second payload"/></searchResult3>)"},
        {"albums and artists among the songs",
            R"(<searchResult3><artist id="ar1" name="周杰伦" albumCount="3" userRating="2" artistImageUrl="http://x/i.jpg" starred="2020-01-01T00:00:00Z"><album songCount="4"/><album songCount="-1"/></artist><artist id="ar2"/><album id="al1" name="专辑 1" artist="A" artistId="a" coverArt="c" songCount="12" duration="3000.7" created="2015-01-01T00:00:00.000Z" year="1999" userRating="3.5"/><album id="al2" title="T" albumArtist="AA" albumArtistId="aa"/>)"
                + QByteArray(kFullSong) + "</searchResult3>"},
        {"comments, processing instructions and text between records",
            R"(<searchResult3> text <!-- a note --><?pi x?><song id="1"/><![CDATA[ <song id="no"/> ]]><song id="2"/></searchResult3>)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // With albums switched on, album and artist elements are collected into lists of their own
        // beside the songs.
        expectSameAsTree(recordAnswer(c.inner), QStringLiteral("song"), true);
    }
}

// A playlist names its songs "entry"; the songs of a search answer are none of its records.
TEST(SubsonicRecordReader, PlaylistEntries)
{
    // The song element in the middle has to be skipped, because the name of the song elements is
    // "entry" here.
    const QByteArray body = recordAnswer(
        R"(<playlist id="p" name="Mix" songCount="2"><entry id="1" title="A"/><song id="not an entry"/><entry id="2" title="B" artist="X"/></playlist>)");
    expectSameAsTree(body, QStringLiteral("entry"), false);
    // The comparison above would also pass if both readers missed the entries, so the count and
    // one artist are checked directly too.
    QString error;
    const auto records = SubsonicRecordReader(QStringLiteral("srv"), QStringLiteral("entry"), false)
                             .read(body, &error);
    ASSERT_TRUE(records);
    // A fatal check, since the next line reads the second song.
    ASSERT_EQ(records->songs.size(), 2);
    EXPECT_EQ(records->songs[1].artists, QStringList{QStringLiteral("X")});
}

// A broken answer fails with the parser's message, the one the tree gave; a value the readers
// refuse fails the answer only when the text is well-formed, as before.
TEST(SubsonicRecordReader, BrokenAnswersFailAsBefore)
{
    // The 300 opening tags are matched by 300 closing ones, so the nesting is well-formed and its
    // depth is the one thing that can make it fail.
    const QByteArray deep = QByteArray("<a>").repeated(300) + QByteArray("</a>").repeated(300);
    struct Case
    {
        const char *name;
        QByteArray body;
    };
    // The first case keeps 300 bytes, which ends inside the attributes of the song tag. In the
    // cases with a refused number followed by broken markup, a one-pass reader meets the bad
    // number first. It still has to read on and report the parse error, because the tree fails in
    // the parser before any number is looked at.
    const Case cases[] = {
        {"cut short", recordAnswer(QByteArray("<searchResult3>") + kFullSong).left(300)},
        {"tags crossed", recordAnswer(R"(<searchResult3><song id="1"></searchResult3></song>)")},
        {"an attribute twice",
            recordAnswer(R"(<searchResult3><song id="1" id="2"/></searchResult3>)")},
        {"an unknown entity",
            recordAnswer(R"(<searchResult3><song title="&nbsp;"/></searchResult3>)")},
        {"nested too deep in a song",
            recordAnswer("<searchResult3><song id=\"1\">" + deep + "</song></searchResult3>")},
        {"nested too deep in an album",
            recordAnswer("<searchResult3><album id=\"1\">" + deep + "</album></searchResult3>")},
        {"nested too deep elsewhere", recordAnswer(deep)},
        {"a refused number",
            recordAnswer(R"(<searchResult3><song id="1" track="x"/></searchResult3>)")},
        {"a refused album number",
            recordAnswer(R"(<searchResult3><album id="1" duration="1e400"/></searchResult3>)")},
        {"a refused number, then broken text",
            recordAnswer(R"(<searchResult3><song id="1" track="x"/><song id="2">)")},
        {"a refused number, then a song nested too deep",
            recordAnswer(R"(<searchResult3><song id="1" size="big"/><song id="2">)" + deep
                + "</song></searchResult3>")},
        {"a second document element", recordAnswer("<searchResult3/>") + "<again/>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The helper compares the error texts as well, so the one-pass reader must give the same
        // message as the tree and not merely fail.
        expectSameAsTree(c.body, QStringLiteral("song"), true);
    }
}
