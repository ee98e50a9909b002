/*
 * Builds what goes onto the wire for a request: headers, body bytes with their content type, and
 * the final address. Header lookups and changes compare names without regard to case, and both the
 * list constructor and merging go through `set`, so a later entry wins over an earlier one. Form
 * bodies and query strings share one pair encoder and so follow the same escaping.
 */
#include "core/http/http_request_options.h"

HttpHeaders::HttpHeaders(std::initializer_list<Entry> entries)
{
    for (const Entry &e : entries)
        set(e.first, e.second);
}

void HttpHeaders::set(const QByteArray &name, const QByteArray &value)
{
    bool placed = false;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->first.compare(name, Qt::CaseInsensitive) != 0) {
            ++it;
        } else if (!placed) {
            // Only the value changes, so the first spelling stays: setting "accept" over "Accept"
            // still sends "Accept".
            it->second = value;
            placed = true;
            ++it;
        } else {
            it = m_entries.erase(it);
        }
    }
    if (!placed)
        m_entries.append({name, value});
}

void HttpHeaders::remove(const QByteArray &name)
{
    m_entries.removeIf(
        [&](const Entry &e) { return e.first.compare(name, Qt::CaseInsensitive) == 0; });
}

bool HttpHeaders::contains(const QByteArray &name) const
{
    for (const Entry &e : m_entries)
        if (e.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// An absent header and one with an empty value both give empty bytes; `contains` tells them apart.
QByteArray HttpHeaders::value(const QByteArray &name) const
{
    for (const Entry &e : m_entries)
        if (e.first.compare(name, Qt::CaseInsensitive) == 0)
            return e.second;
    return {};
}

void HttpHeaders::merge(const HttpHeaders &other)
{
    for (const Entry &e : other.m_entries)
        set(e.first, e.second);
}

namespace {

// Order and repeated keys are kept, and a space becomes %20: (id, 1), (id, a b) gives
// "id=1&id=a%20b".
QByteArray encodePairs(const HttpQuery &pairs)
{
    QByteArray out;
    for (const auto &[key, value] : pairs) {
        if (!out.isEmpty())
            out += '&';
        out += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    return out;
}

} // namespace

HttpBody HttpBody::bytes(QByteArray data, QByteArray contentType)
{
    HttpBody b;
    b.kind = Kind::raw;
    b.raw = std::move(data);
    b.contentType = std::move(contentType);
    return b;
}

HttpBody HttpBody::formFields(HttpQuery fields)
{
    HttpBody b;
    b.kind = Kind::form;
    b.form = std::move(fields);
    return b;
}

HttpBody HttpBody::jsonValue(QJsonDocument document)
{
    HttpBody b;
    b.kind = Kind::json;
    b.json = std::move(document);
    return b;
}

QByteArray HttpBody::encoded() const
{
    switch (kind) {
    case Kind::none:
        return {};
    case Kind::raw:
        return raw;
    case Kind::form:
        return encodePairs(form);
    case Kind::json:
        return json.toJson(QJsonDocument::Compact);
    }
    return {};
}

QByteArray HttpBody::encodedContentType() const
{
    switch (kind) {
    case Kind::none:
        return {};
    case Kind::raw:
        return contentType;
    case Kind::form:
        return "application/x-www-form-urlencoded";
    case Kind::json:
        return "application/json";
    }
    return {};
}

void HttpCancelToken::cancel()
{
    if (m_cancelled)
        return;
    // Set before the signal, so that receivers already see the token as cancelled and a nested
    // call returns at once.
    m_cancelled = true;
    Q_EMIT cancelled();
}

QString HttpRequestOptions::address() const
{
    const QUrl asGiven(path);
    if (asGiven.isValid() && !asGiven.isRelative())
        return path;
    if (baseUrl.endsWith(QLatin1Char('/')) && path.startsWith(QLatin1Char('/')))
        return baseUrl + path.mid(1);
    return baseUrl + path;
}

QUrl HttpRequestOptions::uri() const
{
    QUrl url(address());
    if (query.isEmpty())
        return url;
    // A query already in the address stays in front: "?a=1" with (id, 2) becomes "a=1&id=2".
    // `StrictMode` takes the text as encoded already.
    QByteArray encoded = url.query(QUrl::FullyEncoded).toUtf8();
    const QByteArray added = encodePairs(query);
    encoded += encoded.isEmpty() ? added : '&' + added;
    url.setQuery(QString::fromLatin1(encoded), QUrl::StrictMode);
    return url;
}
