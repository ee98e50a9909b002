#include "service/interceptors/server_kind_interceptors.h"

#include "core/redact.h"
#include "service/ms_error_info.h"
#include "service/music_service.h"
#include "service/service_log.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

bool isKind(const HttpFailure &failure, const char *kind)
{
    return RequestDescription::typeOf(failure.request.extra) == QLatin1String(kind);
}

QString statusText(const HttpFailure &failure)
{
    return failure.response ? QString::number(failure.response->statusCode)
                            : QStringLiteral("null");
}

void logKindError(const char *kind, const HttpFailure &failure)
{
    serviceLog(LogLevel::error,
        QLatin1String(kind) % QStringLiteral(" Error [")
            % QString::fromLatin1(failure.request.method) % QStringLiteral("] ")
            % redactUrl(failure.request.uri()) % QStringLiteral(" [") % statusText(failure)
            % QStringLiteral("]"));
}

} // namespace

QCoro::Task<ErrorAction> NavidromeInterceptor::onError(HttpFailure failure)
{
    if (!isKind(failure, "navidrome"))
        co_return ErrorAction::next(std::move(failure));
    logKindError("Navidrome", failure);
    if (failure.statusCode() == 401)
        co_return ErrorAction::reject(msFailure(failure.request,
            MSErrorInfo::init(MSExceptionType::invalidUsernameOrPassword),
            QStringLiteral("Invalid username or password")));
    if (failure.response) {
        const QJsonDocument body = QJsonDocument::fromJson(failure.response->body);
        if (body.isObject()) {
            const QJsonValue error = body.object().value(QStringLiteral("error"));
            if (!error.isNull() && !error.isUndefined()) {
                const QString message = error.toVariant().toString();
                co_return ErrorAction::reject(msFailure(
                    failure.request, MSErrorInfo::init(MSExceptionType::unknown), message));
            }
        }
    }
    co_return ErrorAction::next(std::move(failure));
}

QCoro::Task<ErrorAction> SubsonicInterceptor::onError(HttpFailure failure)
{
    if (!isKind(failure, "subsonic"))
        co_return ErrorAction::next(std::move(failure));
    if (failure.statusCode() == 404)
        co_return ErrorAction::reject(msFailure(failure.request,
            MSErrorInfo::init(MSExceptionType::notFound), QStringLiteral("Not found")));
    if (failure.response) {
        const QString body = failure.response->text();
        if (body.startsWith(QLatin1Char('<')) && body.endsWith(QLatin1Char('>'))) {
            // "." stops at line ends: a heading split over lines does not count.
            static const QRegularExpression heading(QStringLiteral("<(h\\d|p)>(.*?)</\\1>"));
            const QRegularExpressionMatch match = heading.match(body);
            if (match.hasMatch())
                co_return ErrorAction::reject(msFailure(failure.request,
                    MSErrorInfo::init(MSExceptionType::unknown), match.captured(2)));
        }
    }
    co_return ErrorAction::next(std::move(failure));
}

QCoro::Task<ErrorAction> PlexInterceptor::onError(HttpFailure failure)
{
    if (!isKind(failure, "plex"))
        co_return ErrorAction::next(std::move(failure));
    logKindError("Plex", failure);
    // Plex error bodies carry no secrets of ours, but a login answer may; the one redaction
    // decides.
    serviceLog(LogLevel::error,
        failure.response ? redactBody(failure.response->body, false) : QStringLiteral("null"));
    if (failure.statusCode() == 401 && failure.response) {
        const QString body = failure.response->text();
        if (body.startsWith(QStringLiteral("<?xml"))) {
            QXmlStreamReader xml(body);
            int depth = 0;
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
