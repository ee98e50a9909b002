#pragma once

#include "service/interceptors/kind_interceptor.h"

class PlexInterceptor : public HttpInterceptor
{
public:
    // A 401 whose XML error list holds code 1029 becomes twoFactorRequired.
    QCoro::Task<ErrorAction> onError(HttpFailure failure) override;
};
