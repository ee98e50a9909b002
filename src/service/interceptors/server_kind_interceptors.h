#pragma once

#include "core/http/http_interceptor.h"

// The server-kind links of the hub's chain. Each acts only on requests whose request
// description names its kind in "type" and passes everything else on unchanged.

class NavidromeInterceptor : public HttpInterceptor
{
public:
    // A 401 becomes invalidUsernameOrPassword; an answer with an "error" member becomes unknown.
    QCoro::Task<ErrorAction> onError(HttpFailure failure) override;
};

class SubsonicInterceptor : public HttpInterceptor
{
public:
    // Turns the XML envelope into a SubsonicResponseInfo (the response's data) or into a
    // failure carrying an MSErrorInfo (service/subsonic/subsonic_interceptor.cpp).
    QCoro::Task<ResponseAction> onResponse(HttpResponse response) override;
    // A 404 becomes notFound; an HTML error page becomes unknown with its first heading.
    QCoro::Task<ErrorAction> onError(HttpFailure failure) override;
};

// Logs the DiskStation web API requests and reads their answers
// (service/audio_station/audio_station_interceptor.cpp); failures pass it unchanged.
class AudioStationInterceptor : public HttpInterceptor
{
public:
    QCoro::Task<RequestAction> onRequest(HttpRequestOptions options) override;
    // Decodes the JSON answer into the response's data (a QJsonValue). "success" false becomes
    // twoFactorRequired (code 403 asking for a one-time code, the server's token as data) or
    // serverError "SU_<code>".
    QCoro::Task<ResponseAction> onResponse(HttpResponse response) override;
};

class PlexInterceptor : public HttpInterceptor
{
public:
    // A 401 whose XML error list holds code 1029 becomes twoFactorRequired.
    QCoro::Task<ErrorAction> onError(HttpFailure failure) override;
};
