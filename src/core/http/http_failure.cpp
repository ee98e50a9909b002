/*
 * Reads single facts out of responses and failures: a header by name, the status of a failure, its
 * log text and whether it is a network error. toString builds on httpFailureKindName and
 * statusCode, and the exception_ptr form of isNetworkError rethrows to reach the HttpFailure form.
 */
#include "core/http/http_failure.h"

#include "core/redact.h"

std::optional<QByteArray> HttpResponse::header(QByteArrayView name) const
{
    // The first match wins when a name occurs twice; a header with an empty value gives an empty
    // array, not nullopt.
    for (const auto &[n, v] : headers)
        if (QByteArrayView(n).compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return std::nullopt;
}

QString httpFailureKindName(HttpFailureKind kind)
{
    switch (kind) {
    case HttpFailureKind::connectionTimeout:
        return QStringLiteral("connectionTimeout");
    case HttpFailureKind::sendTimeout:
        return QStringLiteral("sendTimeout");
    case HttpFailureKind::receiveTimeout:
        return QStringLiteral("receiveTimeout");
    case HttpFailureKind::badCertificate:
        return QStringLiteral("badCertificate");
    case HttpFailureKind::badResponse:
        return QStringLiteral("badResponse");
    case HttpFailureKind::cancel:
        return QStringLiteral("cancel");
    case HttpFailureKind::connectionError:
        return QStringLiteral("connectionError");
    case HttpFailureKind::unknown:
        return QStringLiteral("unknown");
    }
    // Reached only by a value outside the enum. Without a default case, a compiler can warn about
    // a kind missing above.
    return {};
}

std::optional<int> HttpFailure::statusCode() const
{
    if (response && response->statusCode > 0)
        return response->statusCode;
    return std::nullopt;
}

QString HttpFailure::toString() const
{
    // This arg() fills all three places in one pass, so a percent escape such as %20 in the
    // address is not taken for a placeholder.
    QString text = QStringLiteral("HttpFailure [%1]: %2 %3")
                       .arg(httpFailureKindName(kind), QString::fromLatin1(request.method),
                           redactUrl(request.uri()));
    if (const auto status = statusCode())
        text += QStringLiteral(" (%1)").arg(*status);
    if (!message.isEmpty())
        text += QStringLiteral(": ") + message;
    return text;
}

bool isNetworkError(const HttpFailure &failure)
{
    switch (failure.kind) {
    case HttpFailureKind::connectionTimeout:
    case HttpFailureKind::sendTimeout:
    case HttpFailureKind::receiveTimeout:
    case HttpFailureKind::connectionError:
        return true;
    default:
        return false;
    }
}

bool isNetworkError(const std::exception_ptr &error)
{
    // Rethrowing a null exception_ptr is undefined, so it is answered first.
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const HttpFailure &failure) {
        return isNetworkError(failure);
    } catch (...) {
        return false;
    }
}
