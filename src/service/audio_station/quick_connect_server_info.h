#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// What the QuickConnect service answers about one DiskStation: the base addresses it may be
// reached at, the control host that opens relay tunnels, or another QuickConnect site that
// holds the server's record.
struct QuickConnectServerInfo
{
    std::optional<QString> interfaceUrl; // first network interface, its local address
    std::optional<QString> externalUrl; // external IPv4 address
    std::optional<QString> ipv6Url; // first global IPv6 address of the first interface
    std::optional<QString> relayUrl; // the relay, over HTTPS at its DNS name
    QString controlHost;
    std::optional<QString> site;

    bool operator==(const QuickConnectServerInfo &) const = default;
};

// Reads a get_server_info or request_tunnel answer. Ports may come as numbers or as texts. The
// data of a connected server must hold "external" and a first "interface" entry; a member of
// the wrong kind fails the read (ModelReadError). Addresses that are not IP addresses give no
// candidate. The external address takes the router's forwarded port ("ext_port") when the
// answer knows one.
QuickConnectServerInfo quickConnectServerInfoFromJson(const QJsonObject &answer);

// The candidate base addresses, local ones first. Plain http is offered only for addresses of
// a private network (the password goes to the login in the form body): remote lines are left
// out, and the relay is reached over HTTPS with a verified certificate. No empty or repeated
// entries.
QStringList quickConnectParts(const QuickConnectServerInfo &info);

// True for loopback, private-range (10/8, 172.16/12, 192.168/16), link-local and IPv6
// unique-local addresses.
bool isPrivateNetworkAddress(const QString &address);
// A host name made of DNS labels (letters, digits, inner hyphens), not an IP address: the only
// form a QuickConnect site or control host from an answer may take before it becomes part of
// an address.
bool isDnsHostName(const QString &host);
// A QuickConnect id as the user typed it in the address field: a bare id has no "." and no ":"
// (those make an address instead).
bool isBareQuickConnectId(const QString &text);
