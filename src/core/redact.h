#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

// The one place that decides what of a URL, a header or a body may reach a log line, a text form
// or a page that shows requests. Every logger of URLs, headers or bodies goes through it.

// True for the query keys that carry passwords, tokens, session ids or API keys (any case).
bool isCredentialQueryKey(const QString &key);
// True for the headers that carry credentials or cookies (any case).
bool isCredentialHeader(QByteArrayView name);

// The URL with the values of credential query keys replaced by "***" and the user info of the
// authority dropped. Keys and the other values keep their encoding.
QString redactUrl(const QUrl &url);
QString redactUrl(const QString &url);

// The header value, or "***" for a credential header.
QString redactHeaderValue(QByteArrayView name, const QString &value);
// "name: value" lines with credential values replaced by "***".
QStringList redactHeaders(const QList<QPair<QByteArray, QByteArray>> &headers);

// Bodies of login and token requests are never logged; other bodies are logged as text.
QString redactBody(const QByteArray &body, bool isCredentialRequest);
