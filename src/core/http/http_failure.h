#pragma once

#include "core/http/http_response.h"

#include <QVariant>

#include <exception>

enum class HttpFailureKind {
    connectionTimeout,
    sendTimeout,
    receiveTimeout,
    badCertificate,
    badResponse,
    cancel,
    connectionError,
    unknown,
};

QString httpFailureKindName(HttpFailureKind kind);

// The failure of a request: thrown by the request client and handed to the error stage of the
// interceptors. An error status comes as `badResponse` with the answer in `response`.
struct HttpFailure
{
    HttpFailureKind kind = HttpFailureKind::unknown;
    HttpRequestOptions request;
    std::optional<HttpResponse> response;
    QString message;
    // The service layer's own error record, put here by the server-kind interceptors.
    QVariant payload;

    std::optional<int> statusCode() const;
    // Text form for logs and error pages: the address is redacted.
    QString toString() const;

    bool operator==(const HttpFailure &) const = default;
};

// True for failures to reach the server at all: time-outs, refused or broken connections,
// failed TLS handshakes. False for error statuses, cancellations, bad certificates.
bool isNetworkError(const HttpFailure &failure);
bool isNetworkError(const std::exception_ptr &error);
