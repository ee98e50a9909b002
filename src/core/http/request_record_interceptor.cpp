/*
 * Keeps one process-wide record of the last exchange whose address begins with the configured
 * lyric address; a newer match replaces it. Both handlers build the request half with recordOf,
 * add the outcome, store the record and pass the response or failure on unchanged.
 */
#include "core/http/request_record_interceptor.h"

#include "core/redact.h"

namespace {

// A static inside the function is built on first use, so it does not depend on the order in which
// other statics are set up.
std::optional<RequestRecord> &slot()
{
    static std::optional<RequestRecord> record;
    return record;
}

QMap<QString, QString> headerMap(const QList<QPair<QByteArray, QByteArray>> &headers)
{
    QMap<QString, QString> map;
    // A repeated name keeps its last value.
    for (const auto &[name, value] : headers)
        map.insert(QString::fromLatin1(name), redactHeaderValue(name, QString::fromUtf8(value)));
    return map;
}

RequestRecord recordOf(const HttpRequestOptions &request)
{
    RequestRecord record;
    record.url = redactUrl(request.address());
    record.method = QString::fromLatin1(request.method);
    record.requestHeaders = headerMap(request.headers.entries());
    return record;
}

} // namespace

std::optional<RequestRecord> latestRequestRecord()
{
    return slot();
}

void setLatestRequestRecord(RequestRecord record)
{
    slot() = std::move(record);
}

RequestRecordInterceptor::RequestRecordInterceptor(LyricUrlSource lyricUrl)
    : m_lyricUrl(std::move(lyricUrl))
{
}

QCoro::Task<ResponseAction> RequestRecordInterceptor::onResponse(HttpResponse response)
{
    const auto lyricUrl = m_lyricUrl ? m_lyricUrl() : std::nullopt;
    // Every address starts with an empty text, so a blank setting is ruled out before the prefix
    // is compared.
    if (lyricUrl && !lyricUrl->isEmpty() && response.request.address().startsWith(*lyricUrl)) {
        RequestRecord record = recordOf(response.request);
        record.statusCode = response.statusCode;
        record.responseHeaders = headerMap(response.headers);
        // For other response types the body stays unset, which a reader can tell from an empty
        // text.
        if (response.request.responseType == HttpResponseType::text)
            record.body = response.text();
        setLatestRequestRecord(std::move(record));
    }
    co_return ResponseAction::next(std::move(response));
}

QCoro::Task<ErrorAction> RequestRecordInterceptor::onError(HttpFailure failure)
{
    // No test for an empty address here: with none set, every failure is recorded.
    const auto lyricUrl = m_lyricUrl ? m_lyricUrl() : std::nullopt;
    if (lyricUrl && failure.request.address().startsWith(*lyricUrl)) {
        RequestRecord record = recordOf(failure.request);
        // Only an answered request has a status and headers to keep; otherwise both stay unset and
        // the failure's own text stands in for the body.
        if (failure.kind == HttpFailureKind::badResponse && failure.response) {
            record.statusCode = failure.response->statusCode;
            record.responseHeaders = headerMap(failure.response->headers);
            record.body = failure.response->text();
        } else {
            record.body = failure.toString();
        }
        setLatestRequestRecord(std::move(record));
    }
    co_return ErrorAction::next(std::move(failure));
}
