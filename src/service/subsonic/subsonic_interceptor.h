#pragma once

#include "service/interceptors/kind_interceptor.h"

class SubsonicInterceptor : public HttpInterceptor
{
public:
    // Turns the XML envelope into a SubsonicResponseInfo (the response's data) or into a
    // failure carrying an MSErrorInfo.
    QCoro::Task<ResponseAction> onResponse(HttpResponse response) override;
    // A 404 becomes notFound; an HTML error page becomes unknown with its first heading.
    QCoro::Task<ErrorAction> onError(HttpFailure failure) override;
};
