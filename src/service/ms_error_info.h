#pragma once

#include "core/http/http_failure.h"
#include "service/model/enums.h"

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <exception>
#include <optional>

// The one error record of the service layer. Whatever way a server reports a failure (a
// Subsonic envelope error, a Navidrome "error" member, an Audio Station failure code, a Plex
// XML error list, an HTML page), it ends up as this record inside the request library's failure,
// so callers test the kind without knowing the server kind.
struct MSErrorInfo
{
    MSExceptionType type = MSExceptionType::unknown;
    QString code;
    // Extra data of the kind; Audio Station's two-factor request carries the server's token
    // for the second step here.
    QVariant data;

    // The code is the given one, or else the kind's own code.
    static MSErrorInfo init(
        MSExceptionType type, std::optional<QString> code = std::nullopt, QVariant data = {});

    // "MSErrorInfo{type: serverError, code: SU_70}"; the data is left out, as it may hold a token.
    QString toString() const;

    bool operator==(const MSErrorInfo &) const = default;
};
Q_DECLARE_METATYPE(MSErrorInfo)

// The code a kind gets when its maker gives none ("CU_0001" ...).
QString defaultErrorCode(MSExceptionType type);
// The text the login flow shows for a kind ("Invalid username or password" ...).
QString loginErrorText(MSExceptionType type);

// The failure that carries a record: kind unknown, the options of the failed request, the record
// as payload, a message for people, no response.
HttpFailure msFailure(const HttpRequestOptions &request, const MSErrorInfo &info, QString message);
// The failure of an answer that cannot be read: kind responseParseError, "Response parse error: "
// and the detail as its message.
HttpFailure responseParseFailure(const HttpRequestOptions &request, const QString &detail);
// A path segment of a service address: ids are the server's, but a "/" or "?" inside one must
// not change the address a request goes to.
QString pathSegment(const QString &id);
// The record inside a failure, if an interceptor or a service put one there.
std::optional<MSErrorInfo> msErrorInfo(const HttpFailure &failure);
std::optional<MSErrorInfo> msErrorInfo(const std::exception_ptr &error);

// An operation that a server kind does not implement. Carries no message.
class UnsupportedOperationError : public std::exception
{
public:
    const char *what() const noexcept override { return "unsupported"; }
};

// An operation that needs a value the configuration does not hold (no credential for the
// current user name).
class NullValueError : public std::exception
{
public:
    const char *what() const noexcept override { return "null value"; }
};
