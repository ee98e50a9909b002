// The artist page's metadata match on a shaped Plex server: the best candidate of the chosen
// agent is applied, and the match counts once the artist reads back with a biography.
#include "../service/plex/plex_service_fixture.h"

#include "pages/library/artists/artist_info_controller.h"
#include "service/music_service_hub.h"
#include "store/library_database.h"
#include "support/app_parts.h"
#include "support/temp_dir.h"

namespace {

// The page under test is given no service directly, so the fixture sets up what it works with: a
// library database in a temporary folder and a hub started on settings that name the Plex server
// as current.
class ArtistMatchTest : public PlexLibraryFixture
{
protected:
    void SetUp() override
    {
        PlexLibraryFixture::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so the service is checked
        // again before config() is used.
        ASSERT_TRUE(service);
        store.emplace(wait(openLibraryDatabase(dir.filePath(QStringLiteral("tonvale.db")))));
        settings.currentServerId = config().id;
        wait(hub.init(&settings));
    }
    void TearDown() override
    {
        // The hub is moved off the settings before the store goes away, the reverse of the order
        // in SetUp.
        wait(hub.init(nullptr));
        store.reset();
    }
    ArtistRecord artist()
    {
        // The id has to match the 5101 in the paths below. The name differs from the best
        // candidate's, "The Lamps", so the query check can tell which of the two was sent.
        ArtistRecord record;
        record.artist.itemId = QStringLiteral("5101");
        record.artist.name = QStringLiteral("Lamps");
        record.artist.serverId = config().id;
        return record;
    }

    // Declared before the store, so the folder outlives the database file opened in it.
    TempDir dir;
    std::optional<LibraryParts> store;
    CurrentInstance<MusicServiceHub> hubSlot{hub};
};

} // namespace

TEST_F(ArtistMatchTest, TheBestCandidateIsAppliedAndTheBiographyReadBack)
{
    // The weaker candidate comes first: taking the first entry instead of the highest score, 95
    // over 60, would send g-low and fail.
    library.authed(u"/library/metadata/5101/matches"_qs,
        u"<MediaContainer size=\"2\"><SearchResult guid=\"g-low\" name=\"Lamp\" score=\"60\"/>"
        "<SearchResult guid=\"g-best\" name=\"The Lamps\" score=\"95\"/></MediaContainer>"_qs);
    library.authed(u"/library/metadata/5101/match"_qs, u"<MediaContainer/>"_qs);
    int reads = 0;
    library.authed(u"/library/metadata/5101"_qs, [&](const TestHttpServer::Request &) {
        // The agent fills the biography in on the second read.
        ++reads;
        const QString summary = reads >= 2 ? u" summary=\"From Oslo.\""_qs : QString();
        return TestHttpServer::Response{200,
            (u"<MediaContainer size=\"1\"><Directory ratingKey=\"5101\" type=\"artist\" "
             "title=\"The Lamps\""_qs
                + summary + u"/></MediaContainer>"_qs)
                .toUtf8(),
            "application/xml", {}};
    });
    ArtistInfoController page;
    page.setArtist(artist(), false);
    // Retries follow at once, so the test does not sit through the real delay.
    page.setMatchRetryDelayMs(0);
    EXPECT_TRUE(page.showMatch());
    EXPECT_TRUE(wait(page.autoMatch(u"com.plexapp.agents.lastfm"_qs)));
    const auto applied = server.requestsTo(u"/library/metadata/5101/match"_qs);
    ASSERT_EQ(applied.size(), 1);
    EXPECT_EQ(
        queryOf(applied[0]), (Query{{u"name"_qs, u"The Lamps"_qs}, {u"guid"_qs, u"g-best"_qs}}));
    EXPECT_EQ(queryOf(server.requestsTo(u"/library/metadata/5101/matches"_qs)[0]),
        (Query{{u"manual"_qs, u"0"_qs}, {u"agent"_qs, u"com.plexapp.agents.lastfm"_qs}}));
    EXPECT_EQ(page.biography(), u"From Oslo."_qs);
    // Read 1 has no summary and causes a retry; read 2 has one and ends the loop, so a third never
    // happens.
    EXPECT_EQ(reads, 2);
}

TEST_F(ArtistMatchTest, AMatchWithoutBiographyOrCandidatesFails)
{
    library.authed(u"/library/metadata/5101/matches"_qs, u"<MediaContainer size=\"0\"/>"_qs);
    ArtistInfoController page;
    page.setArtist(artist(), false);
    page.setMatchRetryDelayMs(0);
    // With no candidate there is nothing to apply, so the match fails before any match request
    // goes out.
    EXPECT_FALSE(wait(page.autoMatch(u"a"_qs)));
    EXPECT_TRUE(server.requestsTo(u"/library/metadata/5101/match"_qs).isEmpty());

    // The same path now answers with one candidate, and even a score of 1 is enough for it to be
    // applied.
    library.authed(u"/library/metadata/5101/matches"_qs,
        u"<MediaContainer><SearchResult guid=\"g\" name=\"L\" score=\"1\"/></MediaContainer>"_qs);
    library.authed(u"/library/metadata/5101/match"_qs, u"<MediaContainer/>"_qs);
    library.authed(u"/library/metadata/5101"_qs,
        u"<MediaContainer size=\"1\"><Directory ratingKey=\"5101\" type=\"artist\" "
        "title=\"L\"/></MediaContainer>"_qs);
    // Taken, but no biography in three reads: failed.
    EXPECT_FALSE(wait(page.autoMatch(u"a"_qs)));
    // The limit counts the first read too: one read and two retries.
    EXPECT_EQ(server.requestsTo(u"/library/metadata/5101"_qs).size(), 3);
}
