/*
 * Checks how a SortOption, a field plus a direction, turns into the sort parameters of each server
 * kind. The same options go to several translators, which differ in field names, in how they write
 * the direction and in how they treat more than one option. Some combinations have no translation,
 * and the tests fix what comes back then. A table also maps each SortType to its option.
 */
#include "service/model/sort_option.h"

#include <gtest/gtest.h>

namespace {

TEST(SortOptionTest, DirectionTexts)
{
    const SortOption asc{Sort::title, false};
    const SortOption desc{Sort::title, true};
    EXPECT_EQ(asc.orderText(MusicServerType::navidrome), u"ASC");
    EXPECT_EQ(desc.orderText(MusicServerType::audioStation), u"DESC");
    EXPECT_EQ(asc.orderText(MusicServerType::emby), u"Ascending");
    EXPECT_EQ(desc.orderText(MusicServerType::jellyfin), u"Descending");
    // The colon belongs to the text because Plex takes the direction as a suffix of the field, as
    // in "addedAt:desc". Ascending adds nothing.
    EXPECT_EQ(desc.orderText(MusicServerType::plex), u":desc");
    EXPECT_TRUE(asc.orderText(MusicServerType::plex).isEmpty());
    // Subsonic gets no direction text, even for descending.
    EXPECT_TRUE(desc.orderText(MusicServerType::subsonic).isEmpty());
}

TEST(SortOptionTest, RecentAddDescendingOnEveryKind)
{
    const QList<SortOption> options{{Sort::recentAdd, true}};
    // The list type alone carries the order, so no direction goes with it.
    EXPECT_EQ(subsonicListType(options), u"newest");
    EXPECT_EQ(
        navidromeSortParameters(options, false), (SortParameters{u"createdAt"_qs, u"DESC"_qs}));
    EXPECT_EQ(jellyfinSortParameters(options, MusicServerType::jellyfin),
        (SortParameters{u"DateCreated,SortName"_qs, u"Descending"_qs}));
    EXPECT_EQ(audioStationSortParameters(options, false), (SortParameters{u"time"_qs, u"DESC"_qs}));
    EXPECT_EQ(plexSortText(options), u"addedAt:desc");
}

TEST(SortOptionTest, SeveralOptions)
{
    // The two directions differ on purpose, to show which of them each server kind keeps.
    const QList<SortOption> options{{Sort::title, false}, {Sort::album, true}};
    // One direction covers the whole list and comes from the first option, so the descending album
    // is sent as Ascending. SortName is appended last even though the title option already
    // produced it.
    EXPECT_EQ(jellyfinSortParameters(options, MusicServerType::emby),
        (SortParameters{u"SortName,Album,SortName"_qs, u"Ascending"_qs}));
    // Plex keeps a direction for each field, so only the album part gets ":desc".
    EXPECT_EQ(plexSortText(options), u"titleSort,album.titleSort:desc");
    EXPECT_EQ(plexSortText({{Sort::artist, false}}), u"artist.titleSort");
    // Navidrome album lists sort titles by "name".
    EXPECT_EQ(navidromeSortParameters(options, true).sort, u"name");
    EXPECT_EQ(navidromeSortParameters(options, false).sort, u"title");
}

TEST(SortOptionTest, AudioStationLimits)
{
    // One unsupported option is enough: recentPlay makes the answer true although title alone
    // could be sorted.
    EXPECT_TRUE(audioStationCannotSortAlbums({{Sort::title, false}, {Sort::recentPlay, true}}));
    EXPECT_TRUE(audioStationCannotSortAlbums({{Sort::oftenPlay, true}}));
    EXPECT_FALSE(audioStationCannotSortAlbums({{Sort::title, false}}));
    // With true, random is skipped and the next usable option supplies both field and direction.
    // With nothing left, the result is empty, as the next check shows.
    EXPECT_EQ(audioStationSortParameters({{Sort::random, false}, {Sort::title, true}}, true),
        (SortParameters{u"title"_qs, u"DESC"_qs}));
    EXPECT_EQ(audioStationSortParameters({{Sort::random, false}}, true), std::nullopt);
    // With false, random is kept. The arrow dereferences the optional directly, so this line
    // relies on a result being present.
    EXPECT_EQ(audioStationSortParameters({{Sort::random, false}}, false)->sort, u"random");
}

TEST(SortOptionTest, FromSortType)
{
    struct Case
    {
        SortType type;
        Sort sort;
        bool descending;
    };
    // The names do not match one to one: playTime becomes recentPlay, publishTime becomes
    // productionYear and addTime becomes recentAdd. Random has no direction of its own and uses
    // false.
    const Case cases[] = {
        {SortType::addTimeAsc, Sort::recentAdd, false},
        {SortType::addTimeDesc, Sort::recentAdd, true},
        {SortType::nameAsc, Sort::title, false},
        {SortType::nameDesc, Sort::title, true},
        {SortType::artistAsc, Sort::artist, false},
        {SortType::artistDesc, Sort::artist, true},
        {SortType::random, Sort::random, false},
        {SortType::albumAsc, Sort::album, false},
        {SortType::albumDesc, Sort::album, true},
        {SortType::starTimeAsc, Sort::starTime, false},
        {SortType::starTimeDesc, Sort::starTime, true},
        {SortType::publishTimeAsc, Sort::productionYear, false},
        {SortType::publishTimeDesc, Sort::productionYear, true},
        {SortType::playTimeAsc, Sort::recentPlay, false},
        {SortType::playTimeDesc, Sort::recentPlay, true},
        {SortType::playCountAsc, Sort::oftenPlay, false},
        {SortType::playCountDesc, Sort::oftenPlay, true},
        {SortType::ratingDesc, Sort::rating, true},
        {SortType::idAsc, Sort::id, false},
        {SortType::idDesc, Sort::id, true},
        {SortType::trackAsc, Sort::trackNumber, false},
        {SortType::trackDesc, Sort::trackNumber, true},
    };
    // Stops the test when a sort type is added to the enum without a row here.
    ASSERT_EQ(std::size(cases), size_t(enumCount<SortType>()));
    for (const Case &c : cases) {
        SCOPED_TRACE(enumName(c.type).toStdString());
        EXPECT_EQ(SortOption::fromSortType(c.type), (SortOption{c.sort, c.descending}));
    }
}

TEST(SortOptionTest, EqualityAndHash)
{
    const SortOption a{Sort::title, false};
    EXPECT_EQ(a, (SortOption{Sort::title, false}));
    EXPECT_NE(a, (SortOption{Sort::title, true}));
    // Equal options must hash alike under the same seed, or lookups in a QHash or QSet would miss
    // them.
    EXPECT_EQ(qHash(a, 0), qHash(SortOption{Sort::title, false}, 0));
    EXPECT_EQ(a.toString(), u"SortOption{sort: Sort.title, descending: false}");
}

} // namespace
