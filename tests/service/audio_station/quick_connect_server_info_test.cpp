/*
 * Checks how a QuickConnect answer is turned into addresses, without network or service. JSON
 * texts go through answer() into quickConnectServerInfoFromJson(), and quickConnectParts() then
 * lists the usable URLs in the order they are to be tried. The tests separate answers that merely
 * offer nothing, which give an empty list, from malformed ones, which throw. The last table covers
 * the rules for names, private addresses and bare ids.
 */
#include "service/audio_station/quick_connect_server_info.h"
#include "service/model/model_read_error.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Text that does not parse becomes an empty object without complaint, so a typo in a case would
// test an empty answer instead of the intended one.
QJsonObject answer(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

TEST(QuickConnectServerInfoTest, Candidates)
{
    struct Case
    {
        const char *name;
        const char *json;
        // Compared as a whole, so the order counts: interface IPv4, external address, IPv6, then
        // the relay.
        QStringList parts;
    };
    const Case cases[] = {
        {"no port: 5000; a public address gets no plain http",
            R"({"server": {"ds_state": "CONNECTED", "external": {"ip": "203.0.113.7"},
                 "interface": [{"ip": "192.168.1.5"}]},
               "service": {}, "env": {"control_host": "cnc.quickconnect.to"}})",
            {"http://192.168.1.5:5000/"}},
        {"private IPv6 after a link-local one; ports as texts",
            R"({"server": {"ds_state": "CONNECTED", "external": {"ip": "10.0.0.9"},
                 "interface": [{"ip": "10.0.0.5", "ipv6": [
                     {"addr_type": 32, "address": "fe80::5"}, {"addr_type": 0, "address": "fd00::5"}]}]},
               "service": {"port": "5001", "ext_port": "15000"}, "env": {}})",
            {"http://10.0.0.5:5001/", "http://10.0.0.9:15000/", "http://[fd00::5]:5001/"}},
        {"relay over https at its name, last",
            R"({"server": {"ds_state": "CONNECTED", "external": {"ip": "203.0.113.7"},
                 "interface": [{"ip": "172.16.3.4", "ipv6": [{"addr_type": 0, "address": "2001:db8::5"}]}]},
               "service": {"port": 5000, "relay_ip": "198.51.100.3", "relay_port": 39833,
                 "relay_dn": "synr-de1.myqcid.direct.quickconnect.to", "https_port": "443"},
               "env": {"control_host": "cnc.quickconnect.to"}})",
            {"http://172.16.3.4:5000/", "https://synr-de1.myqcid.direct.quickconnect.to:443/"}},
        {"a relay by IP alone is no candidate",
            R"({"server": {"ds_state": "CONNECTED", "external": {"ip": "203.0.113.7"},
                 "interface": [{"ip": "127.0.0.1"}]},
               "service": {"relay_ip": "198.51.100.3", "relay_port": 39833}, "env": {}})",
            {"http://127.0.0.1:5000/"}},
        {"an address that is no IP gives nothing",
            R"({"server": {"ds_state": "CONNECTED", "external": {"ip": "evil.example/x?"},
                 "interface": [{"ip": "192.168.1.5@evil"}]}, "service": {}, "env": {}})",
            {}},
        {"not connected", R"({"server": {"ds_state": "OFFLINE"}, "service": {}, "env": {}})", {}},
        {"unknown id", R"({"errno": 4})", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(quickConnectParts(quickConnectServerInfoFromJson(answer(c.json))), c.parts);
    }
}

TEST(QuickConnectServerInfoTest, SitesControlHostAndBrokenAnswers)
{
    // A redirection carries no server data, and that is no error: the site is set and the URLs
    // stay empty.
    const QuickConnectServerInfo redirected = quickConnectServerInfoFromJson(
        answer(R"({"errno": 4, "sites": ["jp3.quickconnect.to"]})"));
    EXPECT_EQ(redirected.site, u"jp3.quickconnect.to");
    EXPECT_FALSE(redirected.interfaceUrl);

    // A list of sites beside a connected server is ignored, so a complete answer does not send the
    // client on to another host.
    const QuickConnectServerInfo connected = quickConnectServerInfoFromJson(answer(
        R"({"server": {"ds_state": "CONNECTED", "external": {"ip": "1.2.3.4"}, "interface": [{"ip": "10.1.1.1"}]},
            "service": {"port": 5000}, "env": {"control_host": "cnc.quickconnect.to"},
            "sites": ["ignored.quickconnect.to"]})"));
    EXPECT_EQ(connected.controlHost, u"cnc.quickconnect.to");
    EXPECT_FALSE(connected.site);

    // Required parts are the external address and at least one interface. A missing port falls
    // back to 5000, but a port that is present must be a whole number in range, whether it comes
    // as number or text: 50.5 and "80000" both throw. A control host or site that is not text
    // throws too.
    const char *broken[] = {
        R"({"server": {"ds_state": "CONNECTED", "interface": [{"ip": "10.1.1.1"}]}, "service": {}, "env": {}})",
        R"({"server": {"ds_state": "CONNECTED", "external": {"ip": "1.2.3.4"}, "interface": []}, "service": {}, "env": {}})",
        R"({"server": {"ds_state": "CONNECTED", "external": {"ip": "1.2.3.4"}, "interface": [{"ip": "10.1.1.1"}]}, "service": {"port": 50.5}, "env": {}})",
        R"({"server": {"ds_state": "CONNECTED", "external": {"ip": "1.2.3.4"}, "interface": [{"ip": "10.1.1.1"}]}, "service": {"port": "80000"}, "env": {}})",
        // Numbers no integer holds are refused before any conversion.
        R"({"server": {"ds_state": "CONNECTED", "external": {"ip": "1.2.3.4"}, "interface": [{"ip": "10.1.1.1"}]}, "service": {"port": 1e30}, "env": {}})",
        R"({"server": {"ds_state": "CONNECTED", "external": {"ip": "1.2.3.4"}, "interface": [{"ip": "10.1.1.1"}]}, "service": {"port": -1e300}, "env": {}})",
        R"({"server": {"ds_state": "CONNECTED", "external": {"ip": "1.2.3.4"}, "interface": [{"ip": "10.1.1.1"}]}, "service": {"port": 5000, "ext_port": 1e19}, "env": {}})",
        R"({"server": {"ds_state": "CONNECTED", "external": {"ip": "1.2.3.4"}, "interface": [{"ip": "10.1.1.1"}]}, "service": {}, "env": {"control_host": 5}})",
        R"({"sites": [7]})",
    };
    // The text is printed on failure, as the entries have no names of their own.
    for (const char *json : broken)
        EXPECT_THROW(quickConnectServerInfoFromJson(answer(json)), ModelReadError) << json;
}

TEST(QuickConnectServerInfoTest, NameAndAddressRules)
{
    // The three answers are independent: "localhost" is both a DNS name and a bare id, while
    // "user@host" is a bare id but no DNS name.
    struct Case
    {
        const char *text;
        bool dnsName;
        bool privateAddress;
        bool bareId;
    };
    const Case cases[] = {
        {"global.quickconnect.to", true, false, false},
        {"localhost", true, false, true},
        {"myqcid", true, false, true},
        {"127.0.0.1", false, true, false},
        {"10.20.30.40", false, true, false},
        {"172.31.0.1", false, true, false},
        {"172.32.0.1", false, false, false},
        {"192.168.0.1", false, true, false},
        {"100.64.0.1", false, false, false},
        {"8.8.8.8", false, false, false},
        {"fd12::1", false, true, false},
        {"2001:db8::1", false, false, false},
        {"evil.example/x", false, false, false},
        {"user@host", false, false, true},
        {"-bad.example", false, false, false},
        {"host:443", false, false, false},
        {"", false, false, false},
    };
    for (const Case &c : cases) {
        // Names the text in failure messages, since three checks share each row.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isDnsHostName(c.text), c.dnsName);
        EXPECT_EQ(isPrivateNetworkAddress(c.text), c.privateAddress);
        EXPECT_EQ(isBareQuickConnectId(c.text), c.bareId);
    }
}
