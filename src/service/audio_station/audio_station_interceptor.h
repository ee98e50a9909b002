#pragma once

#include "service/interceptors/kind_interceptor.h"

// Logs the DiskStation web API requests and reads their answers; failures pass it unchanged.
class AudioStationInterceptor : public HttpInterceptor
{
public:
    QCoro::Task<RequestAction> onRequest(HttpRequestOptions options) override;
    // Decodes the JSON answer into the response's data (a QJsonValue). "success" false becomes
    // twoFactorRequired (code 403 asking for a one-time code, the server's token as data) or
    // serverError "SU_<code>".
    QCoro::Task<ResponseAction> onResponse(HttpResponse response) override;
};
