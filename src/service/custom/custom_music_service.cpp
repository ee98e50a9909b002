/*
 * Runs HTTP exchanges as coroutines on the client that sharedHttpClient() hands out: lyric search
 * and confirmation against addresses the caller supplies, a streamed song download, a quote and a
 * version file. An exception from a request or from reading its answer is caught inside the
 * method, logged, and turned into an empty list, false or no value, so a caller cannot tell
 * "nothing found" from "failed" except by the log. The helpers at the top take part in this by
 * throwing std::invalid_argument for JSON of the wrong type. The methods share no mutable state;
 * only the quote endpoint is kept in a member.
 */
#include "service/custom/custom_music_service.h"

#include "core/async/error_text.h"
#include "core/http/audio_content_type.h"
#include "core/http/http_client_holder.h"
#include "core/http/http_failure.h"
#include "core/http/shared_http_client.h"
#include "core/log/app_logger.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <stdexcept>

namespace {
const QString customTag = QStringLiteral("CustomMusicServiceImpl");

// Gives an id as text whether the server wrote it as a string, a number or a boolean. Null, lists
// and objects throw, so the caller has to handle a missing or null id first.
QString textOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double d = value.toDouble();
        // JSON numbers arrive as doubles. One that survives the trip through qint64 is whole and
        // is printed as an integer, so 7.0 becomes "7", while 1.5 fails the comparison and stays
        // "1.5".
        return d == double(qint64(d)) ? QString::number(qint64(d)) : QString::number(d);
    }
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    throw std::invalid_argument("id is not a text or number");
}

// A missing key and an explicit null both give nullopt, so callers can chain value_or() for a
// default. Another type, such as a number, throws instead of being converted.
std::optional<QString> optionalText(const QJsonObject &object, const QString &key)
{
    const QJsonValue v = object.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString())
        throw std::invalid_argument(QString("\"" + key + "\" is not a text").toStdString());
    return v.toString();
}

} // namespace

// The query is taken by value because the coroutine still reads it after its suspension points,
// when a caller's temporary would be gone. An answer not labelled as JSON becomes one entry
// holding the raw text; a JSON answer has to be a list of objects.
QCoro::Task<QList<LyricsInfo>> CustomMusicServiceImpl::searchLyrics(LyricsQuery q)
{
    HttpQuery query;
    query << qMakePair(QStringLiteral("title"), q.title)
          << qMakePair(QStringLiteral("artist"), q.artist)
          << qMakePair(QStringLiteral("album"), q.album)
          << qMakePair(QStringLiteral("offset"), QStringLiteral("0"))
          << qMakePair(QStringLiteral("limit"), QString::number(q.limit));
    // The path parameter is left out entirely when none is given, whereas title, artist and album
    // are sent even when empty.
    if (q.path)
        query << qMakePair(QStringLiteral("path"), *q.path);
    query << qMakePair(QStringLiteral("duration"), QString::number(q.duration));
    HttpHeaders headers;
    headers.set("authorization", q.authorization.value_or(QString()).toUtf8());

    HttpResponse response;
    // Stays null unless the request throws, so the test after the try block separates a failed
    // request from an answer. Parsing errors are caught further down and logged with a different
    // message.
    std::exception_ptr failure;
    try {
        auto client = co_await sharedHttpClient();
        response = co_await client->get(q.url, query, headers);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        logError(customTag, QStringLiteral("获取歌词失败：") + errorText(failure));
        co_return {};
    }

    // Stands in as the id for entries that bring none. It is empty when the query had no path, so
    // an id may be empty and need not be unique.
    const QString path = q.path.value_or(QString());
    const std::optional<QByteArray> contentType = response.header("content-type");
    // A substring test, so "application/json; charset=utf-8" counts as JSON too. An answer without
    // the header is treated as plain lyric text.
    if (!contentType || !contentType->contains("application/json")) {
        LyricsInfo info;
        info.title = q.title;
        info.artist = q.artist;
        info.id = path;
        info.plugin = QStringLiteral("Custom API");
        info.lyric = response.text();
        co_return QList<LyricsInfo>{info};
    }
    try {
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(response.body, &parseError);
        if (parseError.error != QJsonParseError::NoError)
            throw std::invalid_argument(parseError.errorString().toStdString());
        if (!doc.isArray())
            throw std::invalid_argument("the answer is not a list");
        // Lives inside the try block, so one malformed entry discards the entries already read:
        // with two good objects followed by a number, the result is empty, not two entries long.
        QList<LyricsInfo> out;
        for (const QJsonValue &element : doc.array()) {
            if (!element.isObject())
                throw std::invalid_argument("an entry is not an object");
            const QJsonObject o = element.toObject();
            LyricsInfo info;
            // Title and artist fall back to what was asked for when the entry leaves them out or
            // sets them to null. An empty string from the server is a value and is kept.
            info.title = optionalText(o, QStringLiteral("title")).value_or(q.title);
            info.artist = optionalText(o, QStringLiteral("artist")).value_or(q.artist);
            const QJsonValue id = o.value(QStringLiteral("id"));
            info.id = (id.isUndefined() || id.isNull()) ? path : textOf(id);
            info.plugin = QStringLiteral("Custom API");
            // An entry without lyrics is still listed, with an empty text.
            info.lyric = optionalText(o, QStringLiteral("lyrics")).value_or(QString());
            out << info;
        }
        co_return out;
    } catch (const std::exception &e) {
        logError(customTag, QStringLiteral("解析歌词失败：") + QString::fromUtf8(e.what()));
    }
    co_return {};
}

// Success means that the post finished without throwing; the content of the answer is not looked
// at.
QCoro::Task<bool> CustomMusicServiceImpl::confirmLyrics(Confirmation c)
{
    QJsonObject body;
    body.insert(QStringLiteral("title"), c.title);
    body.insert(QStringLiteral("artist"), c.artist);
    body.insert(QStringLiteral("album"), c.album);
    body.insert(QStringLiteral("lyrics"), c.lyrics);
    // Absent optional values leave their key out of the object instead of sending null.
    if (c.path)
        body.insert(QStringLiteral("path"), *c.path);
    if (c.lyricsId)
        body.insert(QStringLiteral("lyricsId"), *c.lyricsId);
    HttpHeaders headers;
    headers.set("authorization", c.authorization.value_or(QString()).toUtf8());
    std::exception_ptr failure;
    try {
        auto client = co_await sharedHttpClient();
        HttpBody json = HttpBody::jsonValue(QJsonDocument(body));
        HttpQuery noQuery;
        co_await client->post(c.url, json, noQuery, headers);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        logError(customTag, QStringLiteral("歌词确认失败：") + errorText(failure));
        co_return false;
    }
    logInfo(customTag, QStringLiteral("歌词确认成功"));
    co_return true;
}

// Streams the body to disk chunk by chunk, so a song is never held in memory as a whole. The
// checks run in a fixed order: cancellation and content type before the file is touched, the
// length after the last chunk.
QCoro::Task<bool> CustomMusicServiceImpl::downloadSong(
    std::shared_ptr<HttpCancelToken> cancelToken, QString filePath, QString url)
{
    std::exception_ptr failure;
    // Tells the cleanup at the end whether this call has reached the target file. A refused
    // request or a wrong content type leaves it false, so a file already at filePath survives
    // those failures.
    bool started = false;
    try {
        auto client = co_await sharedHttpClient();
        HttpHeaders noHeaders;
        std::unique_ptr<HttpByteStream> stream
            = co_await client->getStream(url, noHeaders, cancelToken);
        // A cancellation noticed here ends the call quietly: nothing is logged and nothing was
        // written.
        if (cancelToken && cancelToken->isCancelled())
            co_return false;
        // Servers answer some errors with status 200: text, JSON, XML or HTML is no song.
        for (const auto &[name, value] : stream->headers()) {
            if (name.compare("content-type", Qt::CaseInsensitive) == 0
                && !mayBeAudioContentType(QString::fromLatin1(value)))
                throw std::runtime_error(
                    "the answer is no audio: " + value.left(100).toStdString());
        }
        // The result is not tested here; if the directory could not be created, the open below
        // fails and reports it.
        QDir().mkpath(QFileInfo(filePath).absolutePath());
        started = true;
        // Declared inside the try block so that an exception destroys it, and thereby closes the
        // file, before the removal below. Some platforms refuse to delete a file that is still
        // open.
        QFile file(filePath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error(QString("cannot write " + filePath).toStdString());
        qint64 written = 0;
        for (;;) {
            std::optional<QByteArray> chunk = co_await stream->nextChunk();
            if (!chunk)
                break;
            // A short write, for example on a full disk, counts as a failure like a broken
            // connection does.
            if (file.write(*chunk) != chunk->size())
                throw std::runtime_error(file.errorString().toStdString());
            written += chunk->size();
        }
        file.close();
        // A body that stops short of its announced length was cut, however it ended (a
        // compressed body arrives decoded, longer than announced).
        std::optional<qint64> announced;
        // Any content-encoding other than "identity" switches the length check off, because
        // `written` counts decoded bytes. The headers may come in any order, so both values are
        // collected first and compared after the loop.
        bool encoded = false;
        for (const auto &[name, value] : stream->headers()) {
            if (name.compare("content-encoding", Qt::CaseInsensitive) == 0)
                encoded = value.trimmed().toLower() != "identity";
            bool known = false;
            const qint64 length = value.trimmed().toLongLong(&known);
            if (name.compare("content-length", Qt::CaseInsensitive) == 0 && known)
                announced = length;
        }
        // With 5000 bytes announced and 3200 written this throws, and the partial file is removed.
        // An answer without a readable content-length skips the check and is accepted as it ended.
        if (announced && !encoded && *announced != written)
            throw std::runtime_error(QStringLiteral("the body ended after %1 of %2 bytes")
                                         .arg(written)
                                         .arg(*announced)
                                         .toStdString());
        // The transfer is over: whoever holds the token sees it finished.
        if (cancelToken)
            cancelToken->cancel();
        // Because the token is cancelled on success as well, callers must judge the outcome by
        // this value and not by the token.
        co_return true;
    } catch (...) {
        failure = std::current_exception();
    }
    // What was written of a failed answer is no song.
    if (started)
        QFile::remove(filePath);
    logError(customTag, QStringLiteral("下载歌曲失败：") + errorText(failure));
    co_return false;
}

// The list of types becomes repeated "c" parameters; an empty list sends none. An answer object
// without the quote gives no value and is not logged, while a quote of the wrong type is logged as
// a failure.
QCoro::Task<std::optional<QString>> OfficialWebsiteServiceImpl::fetchQuote(QStringList types)
{
    HttpQuery query;
    for (const QString &type : types)
        query << qMakePair(QStringLiteral("c"), type);
    query << qMakePair(QStringLiteral("encode"), QStringLiteral("json"))
          << qMakePair(QStringLiteral("charset"), QStringLiteral("utf-8"))
          << qMakePair(QStringLiteral("max_length"), QStringLiteral("15"));
    std::exception_ptr failure;
    try {
        auto client = co_await sharedHttpClient();
        const HttpResponse response = co_await client->get(m_endpoint, query);
        const QJsonDocument doc = QJsonDocument::fromJson(response.body);
        // Covers unparsable bodies as well: fromJson() then returns a null document, which is not
        // an object.
        if (!doc.isObject())
            throw std::invalid_argument("the answer is not an object");
        const QJsonValue quote = doc.object().value(QStringLiteral("hitokoto"));
        if (quote.isUndefined() || quote.isNull())
            co_return std::nullopt;
        if (!quote.isString())
            throw std::invalid_argument("\"hitokoto\" is not a text");
        co_return quote.toString();
    } catch (...) {
        failure = std::current_exception();
    }
    logError(QStringLiteral("OfficialWebsiteServiceImpl"),
        QStringLiteral("获取一言失败：") + errorText(failure));
    co_return std::nullopt;
}

QCoro::Task<std::optional<VersionInfo>> OfficialWebsiteServiceImpl::fetchLatestVersion(
    QString address)
{
    std::exception_ptr failure;
    try {
        const QUrl url(address);
        if (url.scheme() != QLatin1String("https") || url.host().isEmpty())
            throw std::invalid_argument("the version file is asked for over https only");
        auto client = co_await sharedHttpClient();
        const HttpResponse response = co_await client->get(address);
        QJsonParseError parse;
        const QJsonDocument doc = QJsonDocument::fromJson(response.body, &parse);
        if (parse.error != QJsonParseError::NoError)
            throw std::invalid_argument(parse.errorString().toStdString());
        if (!doc.isObject())
            throw std::invalid_argument("the answer is not an object");
        // fromJson() throws on missing or mistyped keys. The handler below catches that too, so a
        // half-valid version file gives no value.
        co_return VersionInfo::fromJson(doc.object());
    } catch (...) {
        failure = std::current_exception();
    }
    logError(QStringLiteral("OfficialWebsiteServiceImpl"),
        QStringLiteral("获取最新版本失败：") + errorText(failure));
    co_return std::nullopt;
}
