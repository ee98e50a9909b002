#pragma once

#include "service/model/enums.h"

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// A translation service: one text in, its translation out; none when the service failed or
// answered nothing (an empty answer is no translation).
class TranslationService
{
public:
    virtual ~TranslationService() = default;
    virtual QCoro::Task<std::optional<QString>> translate(QString text, TargetLanguage target) = 0;
};

// The Baidu general translation API: a GET signed with md5(app id + text + salt + key).
class BaiduTranslateService final : public TranslationService
{
public:
    static QString defaultEndpoint()
    {
        return QStringLiteral("https://fanyi-api.baidu.com/api/trans/vip/translate");
    }
    BaiduTranslateService(QString appId, QString key, QString endpoint = defaultEndpoint());
    QCoro::Task<std::optional<QString>> translate(QString text, TargetLanguage target) override;
    QString endpoint() const { return m_endpoint; }

    // The sign of one request.
    static QString sign(
        const QString &appId, const QString &text, const QString &salt, const QString &key);

private:
    QString m_appId;
    QString m_key;
    QString m_endpoint;
};

// A web translation endpoint answering "/translate_a/single" (Google's form). Its host is a
// setting ("googleTranslateBaseUrl"); lyric text is sent to it.
class WebTranslateService final : public TranslationService
{
public:
    static QString defaultHost() { return QStringLiteral("translate.googleapis.com"); }
    // `base`: an address whose scheme and host are used, or a bare host; empty: the default.
    explicit WebTranslateService(const QString &base = {});
    QCoro::Task<std::optional<QString>> translate(QString text, TargetLanguage target) override;
    QString endpoint() const { return m_endpoint; }

private:
    QString m_endpoint;
};

// The service the custom API settings choose now; none for `none`, or for Baidu without its
// app id and key.
std::shared_ptr<TranslationService> currentTranslationService();

struct TranslatedLyrics
{
    QString text;
    int translated = 0; // lines that got a translation
};

// Translates an LRC text line by line: a time with one text gets its translation as a second
// line at the same time; times with two or more texts are left as they are. Equal lines are
// asked once (`cache`). A failing line stays untranslated and the run goes on. `progress` is
// told (done, total) before each call. Text without timed lines comes back unchanged.
QCoro::Task<TranslatedLyrics> translateLyrics(QString text, TargetLanguage target,
    std::shared_ptr<TranslationService> service, QHash<QString, QString> *cache,
    std::function<void(int, int)> progress = {});
