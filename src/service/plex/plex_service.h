#pragma once

#include "service/model/model_read_error.h"
#include "service/music_service.h"
#include "service/plex/plex_records.h"

#include <optional>

// The account service every Plex sign-in goes to; the "music_server" settings group may name
// another (tests do).
inline constexpr auto plexAccountBase = "https://plex.tv";

// The client of Plex servers. A Plex configuration starts from an account: the sign-in at the
// account service lists the media servers ("resources") the account may use, the user picks one,
// and that server's connections become the configuration's lines.
//
// Two tokens are involved and never mixed: the account token goes only to the account service;
// each media server gets the access token of its own resource.
class PlexService : public MusicService
{
public:
    PlexService(const ServerConfig &config, MusicServiceClients clients);

    MusicServerType serverType() const override { return MusicServerType::plex; }
    // Host selection probes the address itself.
    PingRequest pingRequest() const override { return {QString(), std::nullopt}; }
    // The X-Plex headers for the selected media server: its own token, never the account's.
    HttpHeaders authHeaders() override;
    // The X-Plex client identity and, where it holds one, the credential's token.
    HttpHeaders credentialHeaders(const ServerCredential &credential) const override;
    // The sign-in body: "login", "password", "rememberMe" and the one-time code.
    QVariantMap credentialData(const ServerCredential &credential) const override;

    // The sign-in: true for a configured server signing in again; a first sign-in stores the
    // account's media servers, preselects the first and fails with pleaseSelectPlexServer.
    QCoro::Task<bool> loginStep() override;
    QCoro::Task<bool> signIn() { return loginStep(); }
    QCoro::Task<bool> connect(std::optional<QString> url = std::nullopt) override;
    // Signs in again with the stored password and renews the selected server's token; one at a
    // time per service.
    QCoro::Task<ReloginResult> refreshToken() override;

    // The stored media servers of the account.
    QList<PlexResource> resources() const;
    // The resource of the selected name, or none.
    std::optional<PlexResource> selectedResource() const;
    // The base addresses of the selected resource, each ending in "/": local, remote, relay;
    // https before http. Throws NullValueError without a selected resource.
    QStringList connectionCandidates() const;

    // The account of the last sign-in (memory only).
    const std::optional<PlexUser> &account() const { return m_account; }

private:
    // The current credential; throws NullValueError without one.
    ServerCredential &requireCredential();
    QString accountBase() const;
    // The X-Plex headers for the account service: the account token.
    HttpHeaders accountHeaders();
    // POST "users/signin" on `client`; answers the account and the request it sent.
    QCoro::Task<PlexUser> signInRequest(
        std::shared_ptr<HttpRequestClient> client, QVariantMap description);
    // GET "resources" on `client`: the media servers of the account, in document order.
    QCoro::Task<QList<PlexResource>> fetchServers(
        std::shared_ptr<HttpRequestClient> client, QVariantMap description);

    std::optional<PlexUser> m_account;
};

// The root element of a Plex answer; throws a parse failure of `request` for text that is not
// XML or has no root element ("Empty XML document").
XmlElement plexDocument(const HttpRequestOptions &request, const QByteArray &body);
// Runs `read` and turns a reader's ModelReadError into the parse failure of `request`.
template <typename Read>
auto readPlexAnswer(const HttpRequestOptions &request, Read read) -> decltype(read());
HttpFailure plexParseFailure(const HttpRequestOptions &request, const QString &detail);

template <typename Read>
auto readPlexAnswer(const HttpRequestOptions &request, Read read) -> decltype(read())
{
    try {
        return read();
    } catch (const ModelReadError &error) {
        throw plexParseFailure(request, QString::fromUtf8(error.what()));
    }
}
