#include "service/interceptors/server_kind_interceptors.h"

#include "service/ms_error_info.h"
#include "service/music_service.h"
#include "service/subsonic/subsonic_response_info.h"

QCoro::Task<ResponseAction> SubsonicInterceptor::onResponse(HttpResponse response)
{
    if (RequestDescription::typeOf(response.request.extra) != QStringLiteral("subsonic"))
        co_return ResponseAction::next(std::move(response));

    auto envelope = readSubsonicEnvelope(response);
    if (auto *info = std::get_if<SubsonicResponseInfo>(&envelope)) {
        response.data = QVariant::fromValue(std::move(*info));
        co_return ResponseAction::next(std::move(response));
    }
    const auto &failure = std::get<SubsonicEnvelopeFailure>(envelope);
    using Reason = SubsonicEnvelopeFailure::Reason;
    switch (failure.reason) {
    case Reason::notSubsonic:
        co_return ResponseAction::reject(
            msFailure(response.request, MSErrorInfo::init(MSExceptionType::responseParseError),
                QStringLiteral("Response parse error")));
    case Reason::malformedXml:
    case Reason::missingStatus: {
        HttpFailure plain;
        plain.kind = HttpFailureKind::unknown;
        plain.request = response.request;
        plain.message = failure.message;
        co_return ResponseAction::reject(std::move(plain));
    }
    case Reason::serverError:
        break;
    }
    // The envelope's API version travels with the error: the login check needs it to tell an
    // old server (no token support) from a refusal of this user.
    QVariantMap data;
    data.insert(QStringLiteral("version"), failure.apiVersion);
    const std::optional<QString> code = failure.kind == MSExceptionType::serverError
        ? std::optional<QString>(QString(u"SU_" % failure.code))
        : std::nullopt;
    co_return ResponseAction::reject(
        msFailure(response.request, MSErrorInfo::init(failure.kind, code, data), failure.message));
}
