#pragma once

#include "service/interceptors/kind_interceptor.h"

// The server-kind links of the hub's chain. Each acts only on requests whose request
// description names its kind in "type" and passes everything else on unchanged.
class NavidromeInterceptor : public HttpInterceptor
{
public:
    // A 401 becomes invalidUsernameOrPassword; an answer with an "error" member becomes unknown.
    QCoro::Task<ErrorAction> onError(HttpFailure failure) override;
};
