#pragma once

#include "core/http/http_request_options.h"

#include <QVariant>

// An answer of the server with the options of the request that got it.
struct HttpResponse
{
    HttpRequestOptions request;
    int statusCode = 0;
    QString statusMessage;
    // Response headers as they came; a name may occur more than once.
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // The answer as an interceptor decoded it (the Subsonic envelope); empty otherwise.
    QVariant data;

    QString text() const { return QString::fromUtf8(body); }
    // The first value of a header, the name matched without regard to case.
    std::optional<QByteArray> header(QByteArrayView name) const;

    bool operator==(const HttpResponse &) const = default;
};
