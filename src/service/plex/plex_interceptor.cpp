/*
 * Turns failures of Plex requests into ones the caller can act on. Failures of other server kinds
 * pass through unread; a Plex failure is logged with its redacted body, and a 401 whose XML names
 * code 1029 is rejected as twoFactorRequired with the server's message. Any other failure is
 * passed on as it came.
 */
#include "service/plex/plex_interceptor.h"

#include "core/redact.h"
#include "service/ms_error_info.h"
#include "service/service_log.h"

#include <QXmlStreamReader>

QCoro::Task<ErrorAction> PlexInterceptor::onError(HttpFailure failure)
{
    if (!isRequestOfKind(failure.request, MusicServerType::plex))
        co_return ErrorAction::next(std::move(failure));
    logKindError(QStringLiteral("Plex"), failure);
    // Plex error bodies carry no secrets of ours, but a login answer may; the one redaction
    // decides.
    serviceLog(LogLevel::error,
        failure.response ? redactBody(failure.response->body, false) : QStringLiteral("null"));
    if (failure.statusCode() == 401 && failure.response) {
        const QString body = failure.response->text();
        if (body.startsWith(QStringLiteral("<?xml"))) {
            QXmlStreamReader xml(body);
            // Counts open elements: the root raises it to 1, so an error element directly below is
            // met at 2, and one nested deeper, at 3, is ignored.
            int depth = 0;
            // Malformed XML also makes atEnd() true, so a broken body ends the loop and stays an
            // ordinary 401.
            while (!xml.atEnd()) {
                const auto token = xml.readNext();
                if (token == QXmlStreamReader::StartElement) {
                    ++depth;
                    // Children of the root element only.
                    if (depth == 2 && xml.name() == QLatin1String("error")) {
                        const auto attributes = xml.attributes();
                        if (attributes.value(QStringLiteral("code")) == QLatin1String("1029"))
                            co_return ErrorAction::reject(msFailure(failure.request,
                                MSErrorInfo::init(MSExceptionType::twoFactorRequired),
                                attributes.value(QStringLiteral("message")).toString()));
                    }
                } else if (token == QXmlStreamReader::EndElement) {
                    --depth;
                }
            }
        }
    }
    co_return ErrorAction::next(std::move(failure));
}
