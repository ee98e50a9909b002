/*
 * Turns failed requests to Navidrome, Subsonic and Plex servers into errors the app can name. Each
 * onError follows the same path: a failure of another kind goes on untouched through next(), a
 * recognized answer ends in reject() with an MSErrorInfo and a message, and whatever stays
 * unrecognized also goes on through next(). The interceptors keep no state between calls.
 */
#include "service/interceptors/server_kind_interceptors.h"

#include "core/redact.h"
#include "service/ms_error_info.h"
#include "service/music_service.h"
#include "service/service_log.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamReader>

#include <array>

namespace {

bool isKind(const HttpFailure &failure, const char *kind)
{
    return RequestDescription::typeOf(failure.request.extra) == QLatin1String(kind);
}

QString statusText(const HttpFailure &failure)
{
    return failure.response ? QString::number(failure.response->statusCode)
                            : QStringLiteral("null");
}

void logKindError(const char *kind, const HttpFailure &failure)
{
    serviceLog(LogLevel::error,
        QLatin1String(kind) % QStringLiteral(" Error [")
            % QString::fromLatin1(failure.request.method) % QStringLiteral("] ")
            % redactUrl(failure.request.uri()) % QStringLiteral(" [") % statusText(failure)
            % QStringLiteral("]"));
}

// The text of the first "<hN>...</hN>" or "<p>...</p>" that opens and closes on one line, the
// leftmost opening winning. One pass with a remembered next closing tag per tag name, so a page
// full of unclosed tags costs linear time (a backtracking pattern took quadratic time).
std::optional<QString> firstHeading(const QString &page)
{
    // Tag names: "h0".."h9", then "p".
    constexpr int kinds = 11;
    // Per tag name, the position of the closing tag found last: -1 before any search, page.size()
    // once no further one exists. The second value stops repeated searches to the end of the page.
    std::array<qsizetype, kinds> nextClose;
    nextClose.fill(-1);
    qsizetype lineEnd = -1;
    for (qsizetype at = page.indexOf(QLatin1Char('<')); at >= 0;
         at = page.indexOf(QLatin1Char('<'), at + 1)) {
        const QStringView rest = QStringView(page).mid(at);
        int kind = -1;
        qsizetype openLength = 0;
        // isDigit() also accepts digits of other scripts, so the limit to ASCII keeps `kind`
        // within 0 to 9 and the array index in bounds. The '>' must follow directly, so a tag with
        // attributes does not count.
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
        // The line end is searched again only once the scan has passed it, so tags on the same
        // line share one search.
        if (lineEnd < contentStart) {
            lineEnd = page.indexOf(QLatin1Char('\n'), contentStart);
            if (lineEnd < 0)
                lineEnd = page.size();
        }
        const QString close
            = kind == 10 ? QStringLiteral("</p>") : QStringLiteral("</h%1>").arg(kind);
        qsizetype &found = nextClose[size_t(kind)];
        // A remembered closing tag at or after contentStart is still the next one and is reused.
        // Only one that lies behind is looked up again.
        if (found != page.size() && found < contentStart) {
            found = page.indexOf(close, contentStart);
            if (found < 0)
                found = page.size();
        }
        // In "<h1>a\n<p>Oops</p>" the h1 has no closing tag, so `found` is the page size 17,
        // beyond the line end at 5, and the scan goes on. The p has its content at 9 and its close
        // at 13, before the line end at 17, which gives "Oops".
        if (found < lineEnd)
            return page.mid(contentStart, found - contentStart);
    }
    return std::nullopt;
}

} // namespace

// The 401 test comes before the body is read, so a rejected login gets the fixed message whatever
// the server wrote. Otherwise a non-null "error" in a JSON object body supplies the message.
QCoro::Task<ErrorAction> NavidromeInterceptor::onError(HttpFailure failure)
{
    if (!isKind(failure, "navidrome"))
        co_return ErrorAction::next(std::move(failure));
    logKindError("Navidrome", failure);
    if (failure.statusCode() == 401)
        co_return ErrorAction::reject(msFailure(failure.request,
            MSErrorInfo::init(MSExceptionType::invalidUsernameOrPassword),
            QStringLiteral("Invalid username or password")));
    if (failure.response) {
        // A body that is not JSON gives a null document, fails isObject() and lets the failure
        // pass on unchanged.
        const QJsonDocument body = QJsonDocument::fromJson(failure.response->body);
        if (body.isObject()) {
            const QJsonValue error = body.object().value(QStringLiteral("error"));
            if (!error.isNull() && !error.isUndefined()) {
                const QString message = error.toVariant().toString();
                co_return ErrorAction::reject(msFailure(
                    failure.request, MSErrorInfo::init(MSExceptionType::unknown), message));
            }
        }
    }
    co_return ErrorAction::next(std::move(failure));
}

// A 404 is reported as not found without reading the body. For other statuses a body that looks
// like markup is searched for its first heading or paragraph, which becomes the message; without
// one the failure goes on as it came.
QCoro::Task<ErrorAction> SubsonicInterceptor::onError(HttpFailure failure)
{
    if (!isKind(failure, "subsonic"))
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

// Logs the failure and its redacted body first, then looks for one specific case: a 401 whose XML
// carries an error with code 1029, which is reported as twoFactorRequired with the server's own
// message. Other failures, including other 401 answers, are passed on.
QCoro::Task<ErrorAction> PlexInterceptor::onError(HttpFailure failure)
{
    if (!isKind(failure, "plex"))
        co_return ErrorAction::next(std::move(failure));
    logKindError("Plex", failure);
    // Plex error bodies carry no secrets of ours, but a login answer may; the one redaction
    // decides.
    serviceLog(LogLevel::error,
        failure.response ? redactBody(failure.response->body, false) : QStringLiteral("null"));
    if (failure.statusCode() == 401 && failure.response) {
        const QString body = failure.response->text();
        if (body.startsWith(QStringLiteral("<?xml"))) {
            QXmlStreamReader xml(body);
            int depth = 0;
            // Malformed XML ends the loop as well, since the reader reports atEnd() after an
            // error; the failure is then passed on.
            while (!xml.atEnd()) {
                const auto token = xml.readNext();
                if (token == QXmlStreamReader::StartElement) {
                    // The root element raises the depth to 1 and its direct children to 2. A
                    // self-closing element still yields an end token, so the count returns to 1
                    // before the next sibling.
                    ++depth;
                    // Children of the root element only.
                    if (depth == 2 && xml.name() == QLatin1String("error")) {
                        const auto attributes = xml.attributes();
                        if (attributes.value(QStringLiteral("code")) == QLatin1String("1029"))
                            co_return ErrorAction::reject(msFailure(failure.request,
                                MSErrorInfo::init(MSExceptionType::twoFactorRequired),
                                attributes.value(QStringLiteral("message")).toString()));
                    }
                } else if (token == QXmlStreamReader::EndElement) {
                    --depth;
                }
            }
        }
    }
    co_return ErrorAction::next(std::move(failure));
}
