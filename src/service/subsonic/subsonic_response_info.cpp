/*
 * Turns an HTTP answer into a Subsonic envelope record, or into the reason why it is none. The
 * full read parses the whole tree, sorts out failures and keeps the envelope's children; the peek
 * stops at the document element and hands the bytes on unread. Both apply the same content type
 * test and build their record with fromEnvelope, so type, version and the OpenSubsonic mark read
 * alike on either way.
 */
#include "service/subsonic/subsonic_response_info.h"

#include "core/http/http_response.h"

#include <QXmlStreamReader>

namespace {

// Searches within the header value, so a parameter behind the media type does no harm: "text/xml;
// charset=utf-8" passes. A missing header counts as not XML.
bool isXmlAnswer(const HttpResponse &response)
{
    const QByteArray contentType = response.header("content-type").value_or(QByteArray());
    return contentType.contains("application/xml") || contentType.contains("text/xml");
}

} // namespace

SubsonicResponseInfo SubsonicResponseInfo::fromEnvelope(const XmlElement &envelope)
{
    SubsonicResponseInfo info;
    info.type = envelope.attribute(u"type");
    // Servers name their software version differently; the API version is the last resort.
    if (auto v = envelope.attribute(u"serverVersion"))
        info.serverVersion = *v;
    else if (auto tag = envelope.attribute(u"MusicTagVersion"))
        info.serverVersion = *tag;
    else if (auto api = envelope.attribute(u"version"))
        info.serverVersion = *api;
    // An absent attribute compares unequal, so a server that says nothing is taken as plain
    // Subsonic.
    info.openSubsonic = envelope.attribute(u"openSubsonic") == QStringLiteral("true");
    info.elements = envelope.children;
    return info;
}

MSExceptionType subsonicErrorKind(const QString &code)
{
    static const std::pair<const char16_t *, MSExceptionType> table[] = {
        {u"10", MSExceptionType::missingParameter},
        {u"20", MSExceptionType::clientVersionTooLow},
        {u"30", MSExceptionType::serverVersionTooLow},
        {u"40", MSExceptionType::invalidUsernameOrPassword},
        {u"41", MSExceptionType::unsupportedAuthenticationMethod},
        {u"50", MSExceptionType::insufficientPermissions},
        {u"60", MSExceptionType::trialExpired},
    };
    for (const auto &[text, kind] : table) {
        if (code == QStringView(text))
            return kind;
    }
    // Unlisted codes and the empty text of a missing code end here, for example "0" or "70".
    return MSExceptionType::serverError;
}

std::variant<SubsonicResponseInfo, SubsonicEnvelopeFailure> readSubsonicEnvelope(
    const HttpResponse &response)
{
    using Reason = SubsonicEnvelopeFailure::Reason;
    if (!isXmlAnswer(response))
        return SubsonicEnvelopeFailure{Reason::notSubsonic};

    QString parseError;
    const auto root = XmlElement::parse(response.body, &parseError);
    if (!root) {
        return SubsonicEnvelopeFailure{
            Reason::malformedXml, MSExceptionType::unknown, QString(), parseError};
    }
    // The document element is the only element among the document's children.
    if (root->name != u"subsonic-response")
        return SubsonicEnvelopeFailure{Reason::notSubsonic};

    const auto status = root->attribute(u"status");
    // An error element counts only when the status is not "ok". A status such as "failed" without
    // an error element is still returned as an envelope; an absent one is a failure of its own
    // below.
    if (status != QStringLiteral("ok")) {
        if (const XmlElement *error = root->child(u"error")) {
            const QString code = error->attribute(u"code").value_or(QString());
            return SubsonicEnvelopeFailure{Reason::serverError, subsonicErrorKind(code), code,
                error->attribute(u"message").value_or(QString()),
                root->attribute(u"version").value_or(QString())};
        }
    }
    if (!status) {
        return SubsonicEnvelopeFailure{Reason::missingStatus, MSExceptionType::unknown, QString(),
            QStringLiteral("Null check operator used on a null value")};
    }
    return SubsonicResponseInfo::fromEnvelope(*root);
}

std::optional<SubsonicResponseInfo> peekSubsonicEnvelope(const HttpResponse &response)
{
    if (!isXmlAnswer(response))
        return std::nullopt;
    QXmlStreamReader reader(response.body);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() != u"subsonic-response")
            return std::nullopt;
        // The document element alone, as the envelope's record reads it.
        XmlElement root;
        const QXmlStreamAttributes attributes = reader.attributes();
        // The names and values are views into the reader's data, so they are copied. Children are
        // not collected, which leaves the record's elements empty.
        for (const QXmlStreamAttribute &a : attributes)
            root.attributes.append({a.name().toString(), a.value().toString()});
        if (root.attribute(u"status") != QStringLiteral("ok"))
            return std::nullopt;
        SubsonicResponseInfo info = SubsonicResponseInfo::fromEnvelope(root);
        // A body that is not null tells the receiver to take the records from the bytes, not from
        // the elements.
        info.body = response.body;
        return info;
    }
    return std::nullopt;
}
