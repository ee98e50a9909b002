/*
 * Checks that a PageInfo survives the trip through its JSON object and its query map, that reading
 * falls back to defaults for missing or odd input, and how queryPair forms a key from the type and
 * the id. The tests build values by hand and share no fixture or settings.
 */
#include "playback/page_info.h"

#include <gtest/gtest.h>

namespace {

TEST(PageInfoTest, MapFormHasSevenTextsInOrder)
{
    // pageSubTitle and playlistVisible stay unset here, yet the expected text holds them as "" and
    // "false": no key is dropped, and flags are written as strings, not as JSON booleans. The dump
    // is compared as text, so the order of the keys counts too.
    PageInfo p;
    p.type = QStringLiteral("song_list");
    p.pageTitle = QStringLiteral("Mix");
    p.id = QStringLiteral("42");
    p.isSmartPlaylist = true;
    p.playlistComment = QStringLiteral("c");
    EXPECT_EQ(p.toJson().dump(),
        R"({"type":"song_list","pageTitle":"Mix","pageSubTitle":"","id":"42",)"
        R"("isSmartPlaylist":"true","playlistVisible":"false","playlistComment":"c"})");
    EXPECT_EQ(PageInfo::fromJson(p.toJson()), p);
    EXPECT_EQ(PageInfo::fromQuery(p.toQuery()), p);
}

TEST(PageInfoTest, ReadingIsTolerant)
{
    struct Case
    {
        const char *name;
        QMap<QString, QString> query;
        bool smart;
        bool visible;
    };
    const Case cases[] = {
        {"nothing given", {}, false, false},
        {"exact true", {{"isSmartPlaylist", "true"}, {"playlistVisible", "true"}}, true, true},
        {"True and 1 are not true", {{"isSmartPlaylist", "True"}, {"playlistVisible", "1"}}, false,
            false},
    };
    for (const Case &c : cases) {
        const PageInfo p = PageInfo::fromQuery(c.query);
        EXPECT_EQ(p.isSmartPlaylist, c.smart) << c.name;
        EXPECT_EQ(p.playlistVisible, c.visible) << c.name;
        EXPECT_TRUE(p.type.isEmpty() && p.id.isEmpty() && p.pageTitle.isEmpty()) << c.name;
    }
    // A stored value of the wrong kind reads as missing.
    const PageInfo fromStored = PageInfo::fromJson(Json::parse(R"({"type":"album","id":7})"));
    EXPECT_EQ(fromStored.type, QStringLiteral("album"));
    EXPECT_TRUE(fromStored.id.isEmpty());
    // An array has no named members, so reading it gives a default PageInfo instead of an error.
    EXPECT_EQ(PageInfo::fromJson(Json::array()), PageInfo());
}

TEST(PageInfoTest, QueryPairIsTheTypeWithTheIdWhenThereIsOne)
{
    struct Case
    {
        const char *type;
        const char *id;
        const char *key;
    };
    // An id of blanks counts as no id: type "folder" with three spaces gives "folder", with no
    // equals sign.
    const Case cases[] = {
        {"album", "42", "album=42"},
        {"album", "", "album"},
        {"folder", "   ", "folder"},
        {"song_list", "42", "song_list=42"},
    };
    for (const Case &c : cases) {
        PageInfo p;
        p.type = QString::fromLatin1(c.type);
        p.id = QString::fromLatin1(c.id);
        EXPECT_EQ(queryPair(p), QString::fromLatin1(c.key)) << c.type << "/" << c.id;
    }
}

} // namespace
