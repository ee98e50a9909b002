#pragma once

#include "core/http/http_interceptor.h"
#include "service/model/enums.h"

// What the server-kind links of the hub's chain share. Each link acts only on requests whose
// request description names its kind in "type" and passes everything else on unchanged.

bool isRequestOfKind(const HttpRequestOptions &request, MusicServerType kind);

// The error line of a failed request of a kind: its method, redacted address and status.
void logKindError(const QString &kind, const HttpFailure &failure);
