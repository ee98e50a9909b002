#pragma once

#include "service/model/enums.h"
#include "service/model/xml_element.h"

#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>
#include <variant>

struct HttpResponse;

// The validated envelope of a Subsonic XML answer: what the Subsonic interceptor puts in
// place of the answer's data.
struct SubsonicResponseInfo
{
    std::optional<QString> type; // the server software (OpenSubsonic)
    QString serverVersion;
    bool openSubsonic = false;
    QList<XmlElement> elements; // the envelope's child elements in document order
    // The whole answer, when its records are left to the caller's stream reader (see
    // `peekSubsonicEnvelope`): `elements` is then empty. Null otherwise.
    QByteArray body;

    // The payload element of the answer (the album list, the artist...), none for an empty one.
    const XmlElement *first() const { return elements.isEmpty() ? nullptr : &elements.first(); }

    bool operator==(const SubsonicResponseInfo &) const = default;

    // Builds the record from a "subsonic-response" element.
    static SubsonicResponseInfo fromEnvelope(const XmlElement &envelope);
};
Q_DECLARE_METATYPE(SubsonicResponseInfo)

// Why an answer is not a usable envelope.
struct SubsonicEnvelopeFailure
{
    enum class Reason {
        notSubsonic, // wrong content type or no "subsonic-response" element
        malformedXml, // the parser's message in `message`
        missingStatus, // neither "status" nor an error element
        serverError, // an error element: `kind`, `code` and the server's `message`
    };
    Reason reason = Reason::notSubsonic;
    MSExceptionType kind = MSExceptionType::responseParseError;
    QString code; // the server's code text as sent ("" when missing)
    QString message;
    QString apiVersion; // the envelope's "version" of a server error

    bool operator==(const SubsonicEnvelopeFailure &) const = default;
};

// The error kind of a Subsonic error code; codes compare as texts ("041" is not "41").
MSExceptionType subsonicErrorKind(const QString &code);

// Reads an answer's body as a Subsonic XML envelope.
std::variant<SubsonicResponseInfo, SubsonicEnvelopeFailure> readSubsonicEnvelope(
    const HttpResponse &response);

// The envelope of a successful answer from its document element alone, the rest of the body
// left unread in `body`: for answers whose records a stream reader takes from the bytes (a
// page of a library). None when the answer is not plainly one ("status" other than "ok", not
// Subsonic, no document element): readSubsonicEnvelope tells what it is. A fault further on in
// the text is the stream reader's to find.
std::optional<SubsonicResponseInfo> peekSubsonicEnvelope(const HttpResponse &response);
