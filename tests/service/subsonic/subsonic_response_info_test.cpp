/*
 * Feeds hand-built HTTP responses with status 200 to readSubsonicEnvelope and checks which
 * alternative of the returned variant comes back: SubsonicResponseInfo for an accepted envelope,
 * SubsonicEnvelopeFailure for a refusal or an unusable answer. No server or event loop takes part,
 * as a helper wraps a body and a content type into the response. Three of the tests walk a table
 * of inputs and expected results, so a further case there is a further row.
 */
#include "core/http/http_response.h"
#include "service/subsonic/subsonic_response_info.h"

#include <gtest/gtest.h>

namespace {

// The default type carries a charset parameter, so the tests that rely on it also show that the
// reader accepts a media type with parameters. With an empty contentType no header is added at
// all, which is not the same as a header with an empty value.
HttpResponse answer(
    const QByteArray &body, const QByteArray &contentType = "text/xml; charset=UTF-8")
{
    HttpResponse response;
    response.statusCode = 200;
    response.body = body;
    if (!contentType.isEmpty())
        response.headers.append({"Content-Type", contentType});
    return response;
}

} // namespace

TEST(SubsonicEnvelope, ReadsTheEnvelopeOfAnOpenSubsonicServer)
{
    // The XML comment and the loose text inside the root must not count as elements: of the four
    // child nodes only scanStatus and other remain, hence the size of 2 below.
    const auto result = readSubsonicEnvelope(answer(
        R"x(<?xml version="1.0"?><subsonic-response xmlns="http://subsonic.org/restapi" status="ok" version="1.16.1" type="navidrome" serverVersion="0.58.0 (1a2b)" openSubsonic="true"><!-- c -->text<scanStatus scanning="false" count="3"/><other/></subsonic-response>)x"));
    ASSERT_TRUE(std::holds_alternative<SubsonicResponseInfo>(result));
    const auto &info = std::get<SubsonicResponseInfo>(result);
    EXPECT_EQ(info.type, QStringLiteral("navidrome"));
    EXPECT_EQ(info.serverVersion, QStringLiteral("0.58.0 (1a2b)"));
    EXPECT_TRUE(info.openSubsonic);
    ASSERT_EQ(info.elements.size(), 2);
    EXPECT_EQ(info.elements[0].name, QStringLiteral("scanStatus"));
    EXPECT_EQ(info.elements[1].name, QStringLiteral("other"));
}

TEST(SubsonicEnvelope, ServerVersionFallsBackToTagVersionThenApiVersion)
{
    // None of these rows has a serverVersion attribute, so the fallbacks decide: MusicTagVersion
    // 2.1 wins over version 1.10.2, and version alone is used next. The flag is compared
    // case-sensitively: openSubsonic="True" still gives false.
    const struct
    {
        QByteArray attributes;
        QString serverVersion;
        bool openSubsonic;
    } cases[] = {
        {R"(version="1.10.2" MusicTagVersion="2.1")", "2.1", false},
        {R"(version="1.10.2")", "1.10.2", false},
        {R"(version="1.16.1" openSubsonic="True")", "1.16.1", false},
        {"", "", false},
    };
    for (const auto &c : cases) {
        const auto result = readSubsonicEnvelope(
            answer("<subsonic-response status=\"ok\" " + c.attributes + "/>", "application/xml"));
        ASSERT_TRUE(std::holds_alternative<SubsonicResponseInfo>(result))
            << c.attributes.constData();
        EXPECT_EQ(std::get<SubsonicResponseInfo>(result).serverVersion, c.serverVersion);
        EXPECT_EQ(std::get<SubsonicResponseInfo>(result).openSubsonic, c.openSubsonic);
    }
}

TEST(SubsonicEnvelope, MapsErrorCodesToKinds)
{
    // Codes are matched as text, not as numbers: 41 has a kind of its own, while 041 falls to
    // serverError and is reported unchanged. Code 70 also stays a plain serverError and is told
    // apart by its code.
    const struct
    {
        QByteArray error;
        MSExceptionType kind;
        QString code;
        QString message;
    } cases[] = {
        {R"(<error code="10" message="A required parameter is missing."/>)",
            MSExceptionType::missingParameter, "10", "A required parameter is missing."},
        {R"(<error code="20"/>)", MSExceptionType::clientVersionTooLow, "20", ""},
        {R"(<error code="30"/>)", MSExceptionType::serverVersionTooLow, "30", ""},
        {R"(<error code="40" message="Wrong username or password."/>)",
            MSExceptionType::invalidUsernameOrPassword, "40", "Wrong username or password."},
        {R"(<error code="41"/>)", MSExceptionType::unsupportedAuthenticationMethod, "41", ""},
        {R"(<error code="50"/>)", MSExceptionType::insufficientPermissions, "50", ""},
        {R"(<error code="60"/>)", MSExceptionType::trialExpired, "60", ""},
        {R"(<error code="70" message="Album not found"/>)", MSExceptionType::serverError, "70",
            "Album not found"},
        {R"(<error code="041"/>)", MSExceptionType::serverError, "041", ""},
        {R"(<error message="no code"/>)", MSExceptionType::serverError, "", "no code"},
    };
    for (const auto &c : cases) {
        const auto result
            = readSubsonicEnvelope(answer(R"(<subsonic-response status="failed" version="1.10.2">)"
                + c.error + "</subsonic-response>"));
        // This has to be a fatal check, since std::get below throws when the variant holds the
        // other alternative.
        ASSERT_TRUE(std::holds_alternative<SubsonicEnvelopeFailure>(result)) << c.error.constData();
        const auto &failure = std::get<SubsonicEnvelopeFailure>(result);
        // The reason is the same for every row; only the kind tells one refusal from another.
        EXPECT_EQ(failure.reason, SubsonicEnvelopeFailure::Reason::serverError);
        EXPECT_EQ(failure.kind, c.kind) << c.error.constData();
        EXPECT_EQ(failure.code, c.code);
        EXPECT_EQ(failure.message, c.message);
    }
}

TEST(SubsonicEnvelope, RejectsAnswersThatAreNotEnvelopes)
{
    using Reason = SubsonicEnvelopeFailure::Reason;
    // The rows break one condition at a time: a JSON body, a foreign root element under a correct
    // XML type, a root that is not closed, and a root without a status attribute.
    const struct
    {
        QByteArray body;
        QByteArray contentType;
        Reason reason;
    } cases[] = {
        {R"({"subsonic-response":{"status":"ok"}})", "application/json", Reason::notSubsonic},
        {"<subsonic-response status=\"ok\"/>", "", Reason::notSubsonic},
        {"<html><body>hi</body></html>", "text/xml", Reason::notSubsonic},
        {"<subsonic-response status=\"ok\">", "text/xml", Reason::malformedXml},
        {"<subsonic-response version=\"1\"/>", "text/xml", Reason::missingStatus},
    };
    for (const auto &c : cases) {
        const auto result = readSubsonicEnvelope(answer(c.body, c.contentType));
        ASSERT_TRUE(std::holds_alternative<SubsonicEnvelopeFailure>(result)) << c.body.constData();
        EXPECT_EQ(std::get<SubsonicEnvelopeFailure>(result).reason, c.reason) << c.body.constData();
    }
}

TEST(SubsonicEnvelope, FailedStatusWithoutErrorElementCountsAsSuccess)
{
    // The error element makes a failure, not the status: this envelope says failed, yet its
    // payload x is handed out like that of a successful answer.
    const auto result = readSubsonicEnvelope(
        answer(R"(<subsonic-response status="failed"><x/></subsonic-response>)"));
    ASSERT_TRUE(std::holds_alternative<SubsonicResponseInfo>(result));
    EXPECT_EQ(std::get<SubsonicResponseInfo>(result).elements.size(), 1);
}
