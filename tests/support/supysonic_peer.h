#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class MusicServerSettings;
class SubsonicService;

// The supysonic server that the ctest fixture "supysonic" started for this test run
// (tests/support/peers/supysonic.sh). Its library: 6 tagged tones on 4 albums by 5 artists,
// FLAC/MP3/Opus, a Chinese title/artist/album/genre (晨光 / 李明 / 早晨 / 流行), one embedded
// cover, one folder cover.jpg, a lyrics tag and a sidecar .txt. The server speaks Subsonic
// API 1.10.2: no token authentication, ids are fresh UUIDs on every start (look them up by
// name). Tests share it and run in parallel: never rely on state that another test changes
// (stars, ratings, playlists); clean up what you create.
struct SupysonicPeer
{
    QString baseUrl; // http://127.0.0.1:<port>
    QString user;
    QString password;
    QString musicDir;

    // The running peer, or none when the fixture did not run (a test program started by hand:
    // run it through ctest, or start tests/support/peers/supysonic.sh yourself).
    static std::optional<SupysonicPeer> running();
    // The peer described by the "env" file that tests/support/peers/supysonic.sh start writes
    // into its state folder, or none without one.
    static std::optional<SupysonicPeer> fromEnvFile(const QString &path);

    // A supysonic of the caller alone (for a test that changes its library or a password),
    // kept in `stateDir`: started with tests/support/peers/supysonic.sh, none when it does not
    // start. stopOwn() stops it and removes the folder.
    static std::optional<SupysonicPeer> startOwn(const QString &stateDir);
    static void stopOwn(const QString &stateDir);

    // Runs a program to its end (at most a minute): its exit code, -1 when it crashed or hung.
    // With a `home`, it runs there with HOME set to it (where supysonic-cli finds the
    // configuration of the server started there) and TZ=UTC.
    static int runProgram(
        const QString &program, const QStringList &arguments, const QString &home = {});

    // This peer put into `servers` as their current server (in Direct Mode when given, else as a
    // new server has it), with its Subsonic service made and set on that configuration.
    std::shared_ptr<SubsonicService> addAsCurrentServer(
        MusicServerSettings &servers, std::optional<bool> directMode = std::nullopt) const;
};
