/*
 * Logs Audio Station requests with a redacted address and turns their answers into a JSON value or
 * a typed failure. Traffic of other server kinds passes through untouched. An answer is parsed
 * first, then judged by its HTTP status and its "success" member, and a failed one is sorted into
 * a two-factor request or a general server error.
 */
#include "service/audio_station/audio_station_interceptor.h"

#include "core/redact.h"
#include "service/ms_error_info.h"
#include "service/music_service.h"
#include "service/service_log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

bool isAudioStation(const HttpRequestOptions &request)
{
    return isRequestOfKind(request, MusicServerType::audioStation);
}

// The login API's 403 is "two-step verification code required", whatever else the answer says.
bool isLogin(const HttpRequestOptions &request)
{
    // Login fields may travel in a form body or in the query, so the search follows the body kind.
    // The first "api" field decides.
    const HttpQuery &fields
        = request.body.kind == HttpBody::Kind::form ? request.body.form : request.query;
    for (const auto &[key, value] : fields)
        if (key == u"api")
            return value == u"SYNO.API.Auth";
    return false;
}

} // namespace

QCoro::Task<RequestAction> AudioStationInterceptor::onRequest(HttpRequestOptions options)
{
    if (isAudioStation(options))
        serviceLog(
            LogLevel::trace, QStringLiteral("AudioStation Request: ") % redactUrl(options.uri()));
    co_return RequestAction::next(std::move(options));
}

QCoro::Task<ResponseAction> AudioStationInterceptor::onResponse(HttpResponse response)
{
    if (!isAudioStation(response.request))
        co_return ResponseAction::next(std::move(response));

    // Some CGIs answer JSON with a text content type: the body is read as JSON whatever it says.
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &parseError);
    // This comes before the status check, so an HTTP 500 with an HTML page, or an empty body, is
    // reported as a parse error.
    if (parseError.error != QJsonParseError::NoError)
        co_return ResponseAction::reject(
            msFailure(response.request, MSErrorInfo::init(MSExceptionType::responseParseError),
                QStringLiteral("Response parse error")));
    const QJsonValue data
        = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    response.data = QVariant::fromValue(data);

    // For an array answer this object is empty, so "success" is undefined and the status alone
    // decides. A 200 answer without "success" counts as a success.
    const QJsonObject body = document.object();
    const bool failed
        = response.statusCode != 200 || body.value(QStringLiteral("success")) == QJsonValue(false);
    if (!failed)
        co_return ResponseAction::next(std::move(response));

    // Missing members read as empty objects and code 0, so an HTTP 500 with the body {} ends as
    // "SU_0".
    const QJsonObject error = body.value(QStringLiteral("error")).toObject();
    const int code = error.value(QStringLiteral("code")).toInt();
    const QJsonObject errors = error.value(QStringLiteral("errors")).toObject();
    QStringList types;
    // An entry without a "type" still adds an empty text. The list is then not empty, and the
    // login fallback for a bare 403 does not apply.
    for (const QJsonValue &entry : errors.value(QStringLiteral("types")).toArray())
        types.append(entry.toObject().value(QStringLiteral("type")).toVariant().toString());

    // DSM 7 names the factor it wants and hands out a token for the retry; DSM 6 answers the
    // code alone.
    if (code == 403
        && (types.contains(QStringLiteral("otp"))
            || (types.isEmpty() && isLogin(response.request))))
        co_return ResponseAction::reject(msFailure(response.request,
            MSErrorInfo::init(MSExceptionType::twoFactorRequired, std::nullopt,
                errors.value(QStringLiteral("token")).toVariant()),
            QStringLiteral("Two-factor authentication required")));
    // A 403 that is no login and names no factor lands here as "SU_403" with the text "unknown
    // error".
    co_return ResponseAction::reject(msFailure(response.request,
        MSErrorInfo::init(MSExceptionType::serverError, QString(u"SU_" % QString::number(code))),
        types.isEmpty() ? QStringLiteral("unknown error") : types.join(QLatin1Char(','))));
}
