/*
 * Translates LRC lyrics line by line through one of two web services and writes each translation
 * as a second line at the same time. The settings pick the service, and translateLyrics takes it
 * as an argument, so the loop does not depend on which one answers. Both services send one GET
 * through the shared HTTP client and reduce the JSON reply to a text or nothing. They differ on
 * failure: the Baidu one logs and answers nothing, while the web one lets exceptions through for
 * the loop to catch.
 */
#include "lyrics/lyric_translator.h"

#include "core/async/error_text.h"
#include "core/http/http_client_holder.h"
#include "core/http/shared_http_client.h"
#include "core/log/app_logger.h"
#include "core/util/utils.h"
#include "lyrics/lrc_text.h"
#include "service/settings/app_settings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <algorithm>

namespace {

const QString kBaiduTag = QStringLiteral("BaiduTranslateService");
const QString kLyricUtilTag = QStringLiteral("LyricUtil");

// Writes the time so that parseLrc reads the same value back: 62,500 gives "[01:02.500]". Minutes
// are padded to two digits but not limited to them, so 6,000,000 gives "[100:00.000]".
QString translatorTimeTag(qint64 ms)
{
    return QStringLiteral("[%1:%2.%3]")
        .arg(ms / 60000, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

} // namespace

BaiduTranslateService::BaiduTranslateService(QString appId, QString key, QString endpoint)
    : m_appId(std::move(appId))
    , m_key(std::move(key))
    , m_endpoint(std::move(endpoint))
{
}

QString BaiduTranslateService::sign(
    const QString &appId, const QString &text, const QString &salt, const QString &key)
{
    return md5Hex(appId + text + salt + key);
}

QCoro::Task<std::optional<QString>> BaiduTranslateService::translate(
    QString text, TargetLanguage target)
{
    // The same salt and the same text must go into both the query and the sign, since the service
    // recomputes the sign from what it receives.
    const QString salt = randomString(6);
    HttpQuery query;
    query << qMakePair(QStringLiteral("q"), text)
          << qMakePair(QStringLiteral("from"), QStringLiteral("auto"))
          << qMakePair(QStringLiteral("to"),
                 target == TargetLanguage::enUs ? QStringLiteral("en") : QStringLiteral("zh"))
          << qMakePair(QStringLiteral("appid"), m_appId) << qMakePair(QStringLiteral("salt"), salt)
          << qMakePair(QStringLiteral("sign"), sign(m_appId, text, salt, m_key));
    QString error;
    std::optional<QString> result;
    // Any failure in here, from getting the client to reading the reply, ends as an error text and
    // an empty result, so callers need no handler of their own.
    try {
        auto client = co_await sharedHttpClient();
        const HttpResponse response = co_await client->get(m_endpoint, query);
        const QJsonObject body = QJsonDocument::fromJson(response.body).object();
        const QJsonArray list = body.value(QStringLiteral("trans_result")).toArray();
        // An error reply has no result list, so the start of its body is logged to show the cause.
        // Of a list only the first entry is read, which suits the single lines translateLyrics
        // sends.
        if (list.isEmpty())
            error = QStringLiteral("no trans_result: ") + response.text().left(200);
        else if (const QString dst
                 = list.first().toObject().value(QStringLiteral("dst")).toString();
                 dst.isEmpty())
            error = QStringLiteral("empty dst");
        else
            result = dst;
    } catch (...) {
        error = errorText(std::current_exception());
    }
    if (!result)
        logError(kBaiduTag, QStringLiteral("百度翻译请求异常：") + error);
    co_return result;
}

WebTranslateService::WebTranslateService(const QString &base)
{
    const QString trimmed = base.trimmed();
    QString origin = QStringLiteral("https://") + defaultHost();
    if (!trimmed.isEmpty()) {
        const QUrl url(trimmed);
        if (url.isValid() && !url.host().isEmpty()) {
            // Scheme, host and an explicit port are kept, while a path or query in the setting is
            // dropped because the fixed path is added below. port() is -1 when none is given, so
            // nothing is appended then.
            origin = (url.scheme().isEmpty() ? QStringLiteral("https") : url.scheme())
                + QStringLiteral("://") + url.host()
                + (url.port() > 0 ? QLatin1Char(':') + QString::number(url.port()) : QString());
        } else {
            // A bare host name parses as a path, leaving host() empty, so the text is used as it
            // stands behind https.
            origin = QStringLiteral("https://") + trimmed;
        }
    }
    m_endpoint = origin + QStringLiteral("/translate_a/single");
}

QCoro::Task<std::optional<QString>> WebTranslateService::translate(
    QString text, TargetLanguage target)
{
    HttpQuery query;
    query << qMakePair(QStringLiteral("client"), QStringLiteral("gtx"))
          << qMakePair(QStringLiteral("sl"), QStringLiteral("auto"))
          << qMakePair(QStringLiteral("tl"),
                 target == TargetLanguage::enUs ? QStringLiteral("en") : QStringLiteral("zh-cn"))
          << qMakePair(QStringLiteral("dt"), QStringLiteral("t"))
          << qMakePair(QStringLiteral("q"), text);
    auto client = co_await sharedHttpClient();
    const HttpResponse response = co_await client->get(m_endpoint, query);
    // [[["translated","source",...],...],...]
    QString out;
    // The first element lists the segments the service cut the text into, and the translation is
    // their first fields joined. Missing or malformed JSON yields empty values at each step
    // instead of an error, and so ends as no translation.
    for (const QJsonValue &part : QJsonDocument::fromJson(response.body).array().at(0).toArray())
        out += part.toArray().at(0).toString();
    if (out.isEmpty())
        co_return std::nullopt;
    co_return out;
}

std::shared_ptr<TranslationService> currentTranslationService()
{
    const AppSettings *settings = CurrentInstance<AppSettings>::find();
    if (!settings)
        return nullptr;
    const CustomApiSettings &api = settings->customApi;
    switch (api.translationType) {
    case TranslationType::google:
        return std::make_shared<WebTranslateService>(
            api.googleTranslateBaseUrl.value_or(QString()));
    case TranslationType::baidu: {
        const QString id = api.translationAppId.value_or(QString());
        const QString key = api.translationAppKey.value_or(QString());
        if (id.isEmpty() || key.isEmpty())
            return nullptr;
        // A missing or blank address falls back to the default endpoint.
        const QString address
            = settings->translationService.baiduEndpoint.value_or(QString()).trimmed();
        return std::make_shared<BaiduTranslateService>(
            id, key, address.isEmpty() ? BaiduTranslateService::defaultEndpoint() : address);
    }
    case TranslationType::none:
        break;
    }
    return nullptr;
}

QCoro::Task<TranslatedLyrics> translateLyrics(QString text, TargetLanguage target,
    std::shared_ptr<TranslationService> service, QHash<QString, QString> *cache,
    std::function<void(int, int)> progress)
{
    const ParsedLrc parsed = parseLrc(text);
    if (parsed.timedTexts.isEmpty() || !service)
        co_return TranslatedLyrics{text, 0};
    QList<LrcTime> times = parsed.timedTexts;
    // Keyed by time, which is enough because parseLrc gives one entry per time and only entries
    // with a single text are translated.
    QHash<qint64, QString> translations;
    int translated = 0;
    const int total = int(times.size());
    for (int i = 0; i < total; ++i) {
        const LrcTime &entry = times.at(i);
        if (entry.texts.size() != 1)
            continue; // already main line and translation (or several lines)
        const QString &line = entry.texts.first();
        if (line.trimmed().isEmpty())
            continue;
        // A cached line calls neither the service nor `progress`, but still counts as translated.
        if (cache && cache->contains(line)) {
            translations.insert(entry.time, cache->value(line));
            ++translated;
            continue;
        }
        if (progress)
            progress(i + 1, total);
        std::optional<QString> answer;
        try {
            answer = co_await service->translate(line, target);
        } catch (...) {
            logError(kLyricUtilTag,
                QStringLiteral("歌词API异常：") + errorText(std::current_exception()));
        }
        // An answer equal to the line, as for text already in the target language, would only show
        // the line twice. Such answers and failures stay out of the cache, so the same line is
        // asked again where it recurs.
        if (!answer || answer->isEmpty() || *answer == line)
            continue;
        if (cache)
            cache->insert(line, *answer);
        translations.insert(entry.time, *answer);
        ++translated;
    }
    // Entries come in the order their times first occur, which need not be rising when a line
    // carries several tags.
    std::stable_sort(times.begin(), times.end(),
        [](const LrcTime &a, const LrcTime &b) { return a.time < b.time; });
    QStringList out = parsed.untimedLines;
    for (const LrcTime &entry : times) {
        // The original goes first, since splitLyricsTranslation takes the second text of a time as
        // the translation: "[00:12.340]Hello", then "[00:12.340]你好". A later run finds two texts
        // there and skips that time.
        for (const QString &t : entry.texts)
            out << translatorTimeTag(entry.time) + t;
        if (translations.contains(entry.time))
            out << translatorTimeTag(entry.time) + translations.value(entry.time);
    }
    co_return TranslatedLyrics{out.join(QLatin1Char('\n')), translated};
}
