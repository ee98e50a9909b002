#include "service/subsonic/subsonic_response_info.h"

#include "core/http/http_response.h"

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
    return MSExceptionType::serverError;
}

std::variant<SubsonicResponseInfo, SubsonicEnvelopeFailure> readSubsonicEnvelope(
    const HttpResponse &response)
{
    using Reason = SubsonicEnvelopeFailure::Reason;
    const QByteArray contentType = response.header("content-type").value_or(QByteArray());
    if (!contentType.contains("application/xml") && !contentType.contains("text/xml"))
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
