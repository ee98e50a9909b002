/*
 * Matches a request to a server kind by the type recorded in its extra data, and writes one log
 * line per failed request, with "null" as the status when no response arrived and the address
 * passed through redactUrl().
 */
#include "service/interceptors/kind_interceptor.h"

#include "core/redact.h"
#include "service/music_service.h"
#include "service/service_log.h"

bool isRequestOfKind(const HttpRequestOptions &request, MusicServerType kind)
{
    return RequestDescription::typeOf(request.extra) == enumName(kind);
}

void logKindError(const QString &kind, const HttpFailure &failure)
{
    const QString status
        = failure.response ? QString::number(failure.response->statusCode) : QStringLiteral("null");
    serviceLog(LogLevel::error,
        kind % QStringLiteral(" Error [") % QString::fromLatin1(failure.request.method)
            % QStringLiteral("] ") % redactUrl(failure.request.uri()) % QStringLiteral(" [")
            % status % QStringLiteral("]"));
}
