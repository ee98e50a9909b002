#include "service/subsonic/subsonic_interceptor.h"

#include "service/ms_error_info.h"
#include "service/music_service.h"
#include "service/subsonic/subsonic_response_info.h"

#include "core/async/off_thread.h"

#include <array>

namespace {

// The text of the first "<hN>...</hN>" or "<p>...</p>" that opens and closes on one line, the
// leftmost opening winning. One pass with a remembered next closing tag per tag name, so a page
// full of unclosed tags costs linear time (a backtracking pattern took quadratic time).
std::optional<QString> firstHeading(const QString &page)
{
    // Tag names: "h0".."h9", then "p".
    constexpr int kinds = 11;
    std::array<qsizetype, kinds> nextClose;
    nextClose.fill(-1);
    qsizetype lineEnd = -1;
    for (qsizetype at = page.indexOf(QLatin1Char('<')); at >= 0;
         at = page.indexOf(QLatin1Char('<'), at + 1)) {
        const QStringView rest = QStringView(page).mid(at);
        int kind = -1;
        qsizetype openLength = 0;
        if (rest.size() >= 4 && rest[1] == u'h' && rest[2].isDigit() && rest[2].unicode() < 0x80
            && rest[3] == u'>') {
            kind = rest[2].unicode() - u'0';
            openLength = 4;
        } else if (rest.startsWith(u"<p>")) {
            kind = 10;
            openLength = 3;
        }
        if (kind < 0)
            continue;
        const qsizetype contentStart = at + openLength;
        if (lineEnd < contentStart) {
            lineEnd = page.indexOf(QLatin1Char('\n'), contentStart);
            if (lineEnd < 0)
                lineEnd = page.size();
        }
        const QString close
            = kind == 10 ? QStringLiteral("</p>") : QStringLiteral("</h%1>").arg(kind);
        qsizetype &found = nextClose[size_t(kind)];
        if (found != page.size() && found < contentStart) {
            found = page.indexOf(close, contentStart);
            if (found < 0)
                found = page.size();
        }
        if (found < lineEnd)
            return page.mid(contentStart, found - contentStart);
    }
    return std::nullopt;
}

// From this size on an answer (a page of a library) is read on a worker thread, so the window
// keeps turning while the XML tree is built; smaller ones are read at once.
constexpr qsizetype kReadOffThreadFrom = 64 * 1024;

} // namespace

QCoro::Task<ResponseAction> SubsonicInterceptor::onResponse(HttpResponse response)
{
    if (!isRequestOfKind(response.request, MusicServerType::subsonic))
        co_return ResponseAction::next(std::move(response));

    // A page of records is read by its caller straight from the bytes: a successful envelope
    // needs no tree here.
    if (response.request.extra.value(QString::fromLatin1(RequestDescription::subsonicRecords))
            .toBool()) {
        if (std::optional<SubsonicResponseInfo> info = peekSubsonicEnvelope(response)) {
            response.data = QVariant::fromValue(std::move(*info));
            co_return ResponseAction::next(std::move(response));
        }
    }
    using Envelope = std::variant<SubsonicResponseInfo, SubsonicEnvelopeFailure>;
    Envelope envelope;
    if (response.body.size() >= kReadOffThreadFrom) {
        // Only the headers and the body go to the worker.
        HttpResponse answer;
        answer.headers = response.headers;
        answer.body = response.body;
        std::function<Envelope()> read = [answer] { return readSubsonicEnvelope(answer); };
        envelope = co_await offThread(read);
    } else {
        envelope = readSubsonicEnvelope(response);
    }
    if (auto *info = std::get_if<SubsonicResponseInfo>(&envelope)) {
        response.data = QVariant::fromValue(std::move(*info));
        co_return ResponseAction::next(std::move(response));
    }
    const auto &failure = std::get<SubsonicEnvelopeFailure>(envelope);
    using Reason = SubsonicEnvelopeFailure::Reason;
    switch (failure.reason) {
    case Reason::notSubsonic:
        co_return ResponseAction::reject(
            msFailure(response.request, MSErrorInfo::init(MSExceptionType::responseParseError),
                QStringLiteral("Response parse error")));
    case Reason::malformedXml:
    case Reason::missingStatus: {
        HttpFailure plain;
        plain.kind = HttpFailureKind::unknown;
        plain.request = response.request;
        plain.message = failure.message;
        co_return ResponseAction::reject(std::move(plain));
    }
    case Reason::serverError:
        break;
    }
    // The envelope's API version travels with the error: the login check needs it to tell an
    // old server (no token support) from a refusal of this user.
    QVariantMap data;
    data.insert(QStringLiteral("version"), failure.apiVersion);
    const std::optional<QString> code = failure.kind == MSExceptionType::serverError
        ? std::optional<QString>(QString(u"SU_" % failure.code))
        : std::nullopt;
    co_return ResponseAction::reject(
        msFailure(response.request, MSErrorInfo::init(failure.kind, code, data), failure.message));
}

QCoro::Task<ErrorAction> SubsonicInterceptor::onError(HttpFailure failure)
{
    if (!isRequestOfKind(failure.request, MusicServerType::subsonic))
        co_return ErrorAction::next(std::move(failure));
    if (failure.statusCode() == 404)
        co_return ErrorAction::reject(msFailure(failure.request,
            MSErrorInfo::init(MSExceptionType::notFound), QStringLiteral("Not found")));
    if (failure.response) {
        const QString body = failure.response->text();
        if (body.startsWith(QLatin1Char('<')) && body.endsWith(QLatin1Char('>'))) {
            if (const auto text = firstHeading(body))
                co_return ErrorAction::reject(
                    msFailure(failure.request, MSErrorInfo::init(MSExceptionType::unknown), *text));
        }
    }
    co_return ErrorAction::next(std::move(failure));
}
