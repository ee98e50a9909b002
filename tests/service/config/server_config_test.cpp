/*
 * Checks how a server configuration is read from JSON, how its host list takes in newly found
 * addresses, and how it is written back. The three tests are independent: each builds its object
 * through the JSON reader or the init factory and compares plain fields, so no server is
 * contacted.
 */
#include "service/config/music_server_settings.h"

#include <gtest/gtest.h>

namespace {

TEST(ServerConfig, HostsReadLenientlyAndIdsStayUnique)
{
    // The entry 5 is neither text nor an object and is dropped, so three entries give two hosts. A
    // bare string reads as canModify false, an object without that flag as true. Where a
    // plex-named key and its plain twin are both present, the plex-named one wins.
    const ServerConfig c = ServerConfig::fromJson(Json::parse(
        R"({"username":"u","hosts":["http://a",{"url":"http://b"},5],"plexSections":[{"key":"1"}],
            "sections":[{"key":"2"}],"selectedPlexSectionKey":"p","selectedSectionKey":"s"})"));
    ASSERT_EQ(c.hosts.size(), 2u);
    EXPECT_FALSE(c.hosts[0].canModify);
    EXPECT_TRUE(c.hosts[1].canModify);
    EXPECT_EQ(c.selectedSectionKey, QStringLiteral("p"));
    EXPECT_EQ((*c.sections)[0]["key"], "1");
    EXPECT_NE(ServerConfig::newId(), ServerConfig::newId());
    EXPECT_THROW(ServerConfig::fromJson(Json::parse(R"({"hosts":[]})")), SettingsReadError);
}

TEST(ServerConfig, MergeHostsKeepsUserAddressesAndReplacesFoundOnes)
{
    ServerConfig c = ServerConfig::init({ServerCredential{.username = QStringLiteral("u")}},
        {HostInfo{QStringLiteral("user"), true, false, {}},
            HostInfo{QStringLiteral("oldRelay"), false, true, {}}},
        MusicServerType::audioStation);
    // "user" stays in front, "oldRelay" goes, and the two new hosts follow in the order given: 2 -
    // 1 + 2 = 3.
    c.mergeHosts({HostInfo{QStringLiteral("relay"), false, false, {}},
        HostInfo{QStringLiteral("lan"), false, false, {}}});
    ASSERT_EQ(c.hosts.size(), 3u);
    EXPECT_EQ(c.hosts[0].url, QStringLiteral("user"));
    EXPECT_EQ(c.hosts[1].url, QStringLiteral("relay"));
    EXPECT_EQ(c.hosts[2].url, QStringLiteral("lan"));
}

TEST(ServerConfig, SavedFormHasAllTwelveKeysAndReadsBackEqual)
{
    ServerCredential credential;
    credential.username = QStringLiteral("u");
    credential.password = QStringLiteral("pw");
    ServerConfig c = ServerConfig::init({credential},
        {HostInfo{QStringLiteral("h"), true, false, AudioQuality::higher}},
        MusicServerType::jellyfin);
    const Json j = c.toJson();
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it)
        keys.push_back(it.key());
    // Comparing vectors makes the order of the keys count too, not just their presence.
    EXPECT_EQ(keys,
        (std::vector<std::string>{"id", "directMode", "nickname", "serverType", "hosts",
            "credentials", "selectedPlexResourceName", "plexResources", "sections",
            "selectedSectionKey", "username", "info"}));
    EXPECT_EQ(ServerConfig::fromJson(j), c);
    // Blanking empties the value but keeps the key, so the saved shape stays the same.
    EXPECT_EQ(c.toJson(SecretForm::blanked)["credentials"][0]["password"], "");
}

} // namespace
