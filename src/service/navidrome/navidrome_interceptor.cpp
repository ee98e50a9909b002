/*
 * Turns failed Navidrome requests into the app's own errors: a 401 is decided by status alone,
 * before the body is looked at, and otherwise a JSON object with a non-null "error" supplies the
 * message. Failures of other kinds, or without such a body, go on to the next link.
 */
#include "service/navidrome/navidrome_interceptor.h"

#include "service/ms_error_info.h"

#include <QJsonDocument>
#include <QJsonObject>

QCoro::Task<ErrorAction> NavidromeInterceptor::onError(HttpFailure failure)
{
    if (!isRequestOfKind(failure.request, MusicServerType::navidrome))
        co_return ErrorAction::next(std::move(failure));
    logKindError(QStringLiteral("Navidrome"), failure);
    if (failure.statusCode() == 401)
        co_return ErrorAction::reject(msFailure(failure.request,
            MSErrorInfo::init(MSExceptionType::invalidUsernameOrPassword),
            QStringLiteral("Invalid username or password")));
    if (failure.response) {
        const QJsonDocument body = QJsonDocument::fromJson(failure.response->body);
        if (body.isObject()) {
            const QJsonValue error = body.object().value(QStringLiteral("error"));
            if (!error.isNull() && !error.isUndefined()) {
                // Going through QVariant also turns a number or bool into text; an object or array
                // gives an empty message.
                const QString message = error.toVariant().toString();
                co_return ErrorAction::reject(msFailure(
                    failure.request, MSErrorInfo::init(MSExceptionType::unknown), message));
            }
        }
    }
    co_return ErrorAction::next(std::move(failure));
}
