#pragma once

#include "core/http/http_interceptor.h"

#include <QMap>

// The latest request to the custom lyric API with its outcome, for the latest-request view.
// Addresses and header values are redacted: the view must not show keys or tokens.
struct RequestRecord
{
    QString url;
    QString method;
    QMap<QString, QString> requestHeaders;
    std::optional<int> statusCode;
    std::optional<QMap<QString, QString>> responseHeaders;
    std::optional<QString> body;

    bool operator==(const RequestRecord &) const = default;
};

std::optional<RequestRecord> latestRequestRecord();
void setLatestRequestRecord(RequestRecord record);

// The one interceptor of the shared client: records what the custom lyric API answered. It reads
// the lyric API address at every call, so a changed address applies at once.
class RequestRecordInterceptor : public HttpInterceptor
{
public:
    using LyricUrlSource = std::function<std::optional<QString>()>;

    explicit RequestRecordInterceptor(LyricUrlSource lyricUrl);

    QCoro::Task<ResponseAction> onResponse(HttpResponse response) override;
    QCoro::Task<ErrorAction> onError(HttpFailure failure) override;

private:
    LyricUrlSource m_lyricUrl;
};
