/*
 * Feeds small JSON and XML answers to the Navidrome and Subsonic readers and checks the Artist and
 * Genre values that come out. JSON passes through object() to a reader, while XML passes through
 * XmlElement::parse and a lookup of the genre elements before genreFromSubsonic sees one. The two
 * layers report failure differently: the readers throw ModelReadError, and the parser returns an
 * empty optional. The last tests check which documents the parser refuses and the order that
 * compareGenreKeys gives.
 */
#include "service/model/entities.h"
#include "service/model/model_read_error.h"
#include "service/model/xml_element.h"
#include "service/navidrome/navidrome_readers.h"
#include "service/subsonic/subsonic_readers.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// A syntax error in the text yields an empty object, and so does a JSON array, so a typo in a test
// literal shows up as missing fields and not as a parse error.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// An /api/artist item of Navidrome 0.55 and later: "stats" per role, zero counts left out.
constexpr const char *navidrome055Artist = R"({
  "id": "a1", "name": "周杰伦", "orderArtistName": "zhou jie lun", "mbzArtistId": "m",
  "stats": { "albumartist": { "songCount": 40, "albumCount": 3, "size": 1234567890 },
             "artist":      { "songCount": 44, "albumCount": 4, "size": 1334567890 } },
  "size": 1334567890, "albumCount": 4, "songCount": 44,
  "biography": "bio", "smallImageUrl": "https://img/s", "largeImageUrl": "https://img/l",
  "missing": false, "createdAt": "2024-05-01T08:00:00Z", "updatedAt": "2024-05-01T08:00:00Z",
  "playCount": 3, "playDate": "2025-01-01T09:00:00Z",
  "starred": true, "starredAt": "2025-01-02T10:00:00Z"
})";

TEST(EntityReadersTest, NavidromeArtistOfCurrentServer)
{
    // The expected counts 44 and 4 match the top level and the "artist" role. Reading the
    // "albumartist" role would give 40 and 3 and fail.
    const Artist artist = artistFromNavidrome(object(navidrome055Artist), u"srv"_qs);
    EXPECT_EQ(artist.serverType, u"navidrome");
    EXPECT_EQ(artist.serverId, u"srv");
    EXPECT_EQ(artist.sectionId, u"default");
    EXPECT_EQ(artist.itemId, u"a1");
    EXPECT_EQ(artist.name, u"周杰伦");
    // The letter is the Latin initial of "zhou jie lun" in upper case, not the first character of
    // the Chinese name.
    EXPECT_EQ(artist.indexLetter, u"Z");
    EXPECT_EQ(artist.biography, u"bio"_qs);
    EXPECT_EQ(artist.albumCount, 4);
    EXPECT_EQ(artist.songCount, 44);
    EXPECT_EQ(artist.playCount, 3);
    // The JSON has no rating, which must stay distinct from a rating of 0.
    EXPECT_EQ(artist.rating, std::nullopt);
    EXPECT_EQ(artist.size, 1334567890.0);
    // ASSERT ends the test here if the date is missing, so the next line does not dereference an
    // empty optional.
    ASSERT_TRUE(artist.playDate.has_value());
    EXPECT_EQ(artist.playDate->toUTC(), QDateTime(QDate(2025, 1, 1), QTime(9, 0), Qt::UTC));
    ASSERT_TRUE(artist.starred.has_value());
    EXPECT_EQ(artist.starred->toUTC(), QDateTime(QDate(2025, 1, 2), QTime(10, 0), Qt::UTC));
}

TEST(EntityReadersTest, NavidromeArtistWithStatsAndZeroCountsLeftOut)
{
    // 0.55 leaves out albumCount and size when they are 0 (a composer-only artist).
    const Artist artist = artistFromNavidrome(
        object(R"({"id":"a2","name":"Composer","stats":{},"starred":"yes"})"), u"srv"_qs);
    // The "stats" key, even when empty, is what lets a missing count read as 0. Without it a
    // missing albumCount or size is an error, as the malformed cases below show.
    EXPECT_EQ(artist.albumCount, 0);
    EXPECT_EQ(artist.size, 0.0);
    EXPECT_EQ(artist.starred, std::nullopt); // with stats only JSON true counts
}

TEST(EntityReadersTest, NavidromeArtistOfOldServer)
{
    // There is no "stats" here, so the counts come from the top level, and size may arrive as
    // text: "1000.5" becomes 1000.5.
    const Artist artist = artistFromNavidrome(
        object(R"({"id":"a3","name":"abba","albumCount":2,"songCount":20,"size":"1000.5",
                   "rating":4,"starred":false,"starredAt":"2025-01-02T10:00:00Z"})"),
        u"srv"_qs);
    EXPECT_EQ(artist.indexLetter, u"A");
    EXPECT_EQ(artist.size, 1000.5);
    EXPECT_EQ(artist.rating, 4);
    // The false flag wins over the starredAt date that is also present.
    EXPECT_EQ(artist.starred, std::nullopt);
    // An empty name is accepted and filed under "#", unlike a missing name, which throws. The
    // missing id and songCount are tolerated too.
    EXPECT_EQ(
        artistFromNavidrome(object(R"({"name":"","albumCount":0,"size":0})"), u"s"_qs).indexLetter,
        u"#");
}

TEST(EntityReadersTest, NavidromeArtistMalformedFailsCleanly)
{
    // Apart from the last, the cases each spoil one thing in an otherwise readable artist, so a
    // failure points at one check. The array in the last case becomes an empty object and fails
    // for want of a name.
    const char *cases[] = {
        R"({"id":"a","albumCount":1,"size":1})", // no name
        R"({"id":"a","name":7,"albumCount":1,"size":1})", // name not a text
        R"({"id":"a","name":"n","size":1})", // no albumCount, no stats
        R"({"id":"a","name":"n","albumCount":1})", // no size, no stats
        R"({"id":"a","name":"n","albumCount":"1","size":1})", // count as text
        R"({"id":"a","name":"n","albumCount":1.5,"size":1})", // count not whole
        R"({"id":"a","name":"n","albumCount":1,"size":"big"})", // size not a number
        R"({"id":"a","name":"n","albumCount":1,"size":1,"starred":1})", // starred not a flag
        R"({"id":5,"name":"n","albumCount":1,"size":1})", // id not a text
        R"({"id":"a","name":"n","albumCount":1,"size":1,"songCount":[]})",
        R"([])",
    };
    for (const char *json : cases) {
        // Adds the JSON text to a failure message, since the loop shares one assertion line.
        SCOPED_TRACE(json);
        EXPECT_THROW(artistFromNavidrome(object(json), u"s"_qs), ModelReadError);
    }
}

TEST(EntityReadersTest, NavidromeGenre)
{
    const QJsonObject answer = object(
        R"({"subsonic-response":{"status":"ok","version":"1.16.1","genres":{"genre":[
            {"value":"Electronic","songCount":12,"albumCount":1}]}}})");
    // Looking up a missing key gives an undefined value and toObject() then an empty object, so a
    // wrong path here would surface as a ModelReadError in the reader.
    const QJsonObject item
        = answer[u"subsonic-response"_qs][u"genres"_qs][u"genre"_qs][0].toObject();
    const Genre genre = genreFromNavidrome(item, u"srv"_qs);
    EXPECT_EQ(genre.serverType, u"navidrome");
    // The answer carries no separate id, so "value" serves as both itemId and title.
    EXPECT_EQ(genre.itemId, u"Electronic");
    EXPECT_EQ(genre.title, u"Electronic");
    EXPECT_EQ(genre.titleAlpha, u"electronic");
    EXPECT_EQ(genre.songCount, 12);
    EXPECT_EQ(genre.albumCount, 1);

    // Both the name and songCount are required here, whereas the Subsonic reader takes a missing
    // count as 0.
    EXPECT_THROW(
        genreFromNavidrome(object(R"({"songCount":1,"albumCount":1})"), u"s"_qs), ModelReadError);
    EXPECT_THROW(
        genreFromNavidrome(object(R"({"value":"x","albumCount":1})"), u"s"_qs), ModelReadError);
}

TEST(EntityReadersTest, SubsonicGenre)
{
    const auto root = XmlElement::parse(
        R"(<?xml version="1.0" encoding="UTF-8"?>
<subsonic-response xmlns="http://subsonic.org/restapi" status="ok" version="1.16.1">
  <genres>
    <genre songCount="28" albumCount="6">Electronic</genre>
    <genre>Jazz</genre>
    <genre songCount="3">摇滚</genre>
  </genres>
</subsonic-response>)");
    ASSERT_TRUE(root.has_value());
    // The elements are found by their plain names although the document declares a default
    // namespace.
    const XmlElement *genres = root->child(u"genres");
    ASSERT_NE(genres, nullptr);
    const auto items = genres->childrenNamed(u"genre");
    // Guards the indexing of items[0] to items[2] below.
    ASSERT_EQ(items.size(), 3);
    const Genre electronic = genreFromSubsonic(*items[0], u"srv"_qs);
    EXPECT_EQ(electronic.serverType, u"subsonic");
    EXPECT_EQ(electronic.itemId, u"Electronic");
    EXPECT_EQ(electronic.songCount, 28);
    EXPECT_EQ(electronic.albumCount, 6);
    const Genre jazz = genreFromSubsonic(*items[1], u"srv"_qs);
    EXPECT_EQ(jazz.title, u"Jazz");
    // Absent count attributes read as 0.
    EXPECT_EQ(jazz.songCount, 0);
    EXPECT_EQ(jazz.albumCount, 0);
    // The sort key of a Chinese title is built from the pinyin initials: yao gun gives "yg".
    EXPECT_EQ(genreFromSubsonic(*items[2], u"srv"_qs).titleAlpha, u"yg");

    // Built by hand to reach the reader without the parser. A count that is present but not a
    // number throws, while an absent one would be 0.
    XmlElement broken;
    broken.name = u"genre"_qs;
    broken.text = u"Rock"_qs;
    broken.attributes = {{u"songCount"_qs, u"many"_qs}};
    EXPECT_THROW(genreFromSubsonic(broken, u"s"_qs), ModelReadError);
}

TEST(EntityReadersTest, XmlParseRejectsBrokenDocuments)
{
    QString error;
    // The closing tag of b is missing. The error argument is optional, and the calls below leave
    // it out.
    EXPECT_EQ(XmlElement::parse("<a><b></a>", &error), std::nullopt);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(XmlElement::parse(""), std::nullopt);
    EXPECT_EQ(XmlElement::parse("<html><body>502 Bad Gateway"), std::nullopt);
    // Nesting up to the bound is built; deeper documents are refused (see xml_element_test).
    const int depth = XmlElement::maximumDepth;
    // Makes exactly depth elements, one inside the other, so the root counts as the first level.
    // The extra pair of tags below makes depth + 1.
    const QByteArray deep = QByteArray("<e>").repeated(depth) + QByteArray("</e>").repeated(depth);
    EXPECT_TRUE(XmlElement::parse(deep).has_value());
    const QByteArray deeper = "<e>" + deep + "</e>";
    EXPECT_EQ(XmlElement::parse(deeper), std::nullopt);
}

TEST(EntityReadersTest, GenresSortByTitleAlpha)
{
    // The list starts out of order. The keys are "rock", "js" and "blues", so the Chinese title
    // lands in the middle, where comparing raw characters would put it last.
    QList<Genre> genres{
        Genre(MusicServerType::audioStation, u"s"_qs, u"Rock"_qs, u"Rock"_qs),
        Genre(MusicServerType::audioStation, u"s"_qs, u"爵士"_qs, u"爵士"_qs),
        Genre(MusicServerType::audioStation, u"s"_qs, u"Blues"_qs, u"Blues"_qs),
    };
    // The comparison is three-way, and std::sort needs a strict order, so equal keys must give
    // false: "< 0", not "<= 0".
    std::sort(genres.begin(), genres.end(),
        [](const Genre &a, const Genre &b) { return compareGenreKeys(a, b) < 0; });
    EXPECT_EQ(genres[0].title, u"Blues");
    EXPECT_EQ(genres[1].title, u"爵士"); // "js"
    EXPECT_EQ(genres[2].title, u"Rock");
}

} // namespace
