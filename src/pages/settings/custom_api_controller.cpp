/*
 * Reads and writes the shared AppSettings directly, with no working copy, so a getter sees a new
 * value as soon as it is assigned. Text fields go through customApiSlot, which turns a string key
 * into a pointer to an optional field, or null for an unknown key. setText changes memory only;
 * submit and save follow it with store(), which saves both settings groups and emits changed().
 * Choices and links are checked against fixed sets before they are used.
 */
#include "pages/settings/custom_api_controller.h"

#include "core/http/request_record_interceptor.h"
#include "core/util/utils.h"
#include "service/settings/app_settings.h"
#include "shell/product_links.h"
#include "views/toast_host.h"

#include <QCoreApplication>

namespace {
QString customApiText(const char *text)
{
    return QCoreApplication::translate("CustomApiPage", text);
}

// One entry of a selector: the value is the number handed back to the choose methods, the label is
// what the user sees.
QVariantMap customApiOption(int value, const QString &label)
{
    return {{QStringLiteral("value"), value}, {QStringLiteral("label"), label}};
}

// The slot of a text key; the translation addresses keep none for a blank text.
std::optional<QString> *customApiSlot(AppSettings &settings, const QString &key)
{
    // This address lives in the translation service group, not in CustomApiSettings, so it cannot
    // be in the table below. It is also why store() saves two groups.
    if (key == u"baiduTranslateUrl")
        return &settings.translationService.baiduEndpoint;
    CustomApiSettings &api = settings.customApi;
    // The table holds pointers to members, not to fields of one object, so it can be static and is
    // bound to the given settings only at the lookup. A new text field needs an entry here and its
    // key in textKeys().
    static const std::pair<const char *, std::optional<QString> CustomApiSettings::*> slots[] = {
        {"authentication", &CustomApiSettings::authentication},
        {"lyricUrl", &CustomApiSettings::lyricUrl},
        {"lyricConfirmUrl", &CustomApiSettings::lyricConfirmUrl},
        {"coverUrl", &CustomApiSettings::coverUrl},
        {"songDetailUrl", &CustomApiSettings::songDetailUrl},
        {"songDetailPathRegex", &CustomApiSettings::songDetailPathRegex},
        {"googleTranslateBaseUrl", &CustomApiSettings::googleTranslateBaseUrl},
        {"translationAppId", &CustomApiSettings::translationAppId},
        {"translationAppKey", &CustomApiSettings::translationAppKey},
    };
    for (const auto &[name, member] : slots)
        if (key == QLatin1String(name))
            return &(api.*member);
    return nullptr;
}

// These two keys become an empty optional when blank. The other fields keep an optional holding
// the blank text; text() returns "" for either when the text is empty.
bool noneWhenBlank(const QString &key)
{
    return key == u"googleTranslateBaseUrl" || key == u"baiduTranslateUrl";
}
} // namespace

const QStringList &CustomApiController::textKeys()
{
    // save() walks this list, so a key missing here is not saved by it, even if customApiSlot
    // knows the key.
    static const QStringList keys{QStringLiteral("authentication"), QStringLiteral("lyricUrl"),
        QStringLiteral("lyricConfirmUrl"), QStringLiteral("coverUrl"),
        QStringLiteral("songDetailUrl"), QStringLiteral("songDetailPathRegex"),
        QStringLiteral("googleTranslateBaseUrl"), QStringLiteral("baiduTranslateUrl"),
        QStringLiteral("translationAppId"), QStringLiteral("translationAppKey")};
    return keys;
}

CustomApiController::CustomApiController(QObject *parent)
    : QObject(parent)
    , m_settings(AppSettings::instance())
{
}

bool CustomApiController::preferServerApi() const
{
    return m_settings.customApi.preferServerApi;
}

void CustomApiController::setPreferServerApi(bool on)
{
    // There is no comparison with the old value: setting the same state again also saves and emits
    // changed(). The two switches below work the same way.
    m_settings.customApi.preferServerApi = on;
    store();
}

bool CustomApiController::requestAlbumCover() const
{
    return m_settings.customApi.requestAlbumCover;
}

void CustomApiController::setRequestAlbumCover(bool on)
{
    m_settings.customApi.requestAlbumCover = on;
    store();
}

bool CustomApiController::requestArtistImage() const
{
    return m_settings.customApi.requestArtistImage;
}

void CustomApiController::setRequestArtistImage(bool on)
{
    m_settings.customApi.requestArtistImage = on;
    store();
}

int CustomApiController::targetLanguage() const
{
    return int(m_settings.customApi.targetLanguage);
}

QVariantList CustomApiController::targetLanguages()
{
    // The numbers are cast to and from TargetLanguage, so they must match its values and the range
    // check in chooseTargetLanguage.
    return {customApiOption(0, customApiText(QT_TRANSLATE_NOOP("CustomApiPage", "Chinese"))),
        customApiOption(1, customApiText(QT_TRANSLATE_NOOP("CustomApiPage", "English")))};
}

int CustomApiController::translationType() const
{
    return int(m_settings.customApi.translationType);
}

QVariantList CustomApiController::translationTypes()
{
    // As with the languages, these numbers must match TranslationType and the upper bound in
    // chooseTranslationType.
    return {customApiOption(0, customApiText(QT_TRANSLATE_NOOP("CustomApiPage", "None"))),
        customApiOption(1, customApiText(QT_TRANSLATE_NOOP("CustomApiPage", "Google Translate"))),
        customApiOption(2, customApiText(QT_TRANSLATE_NOOP("CustomApiPage", "Baidu Translate")))};
}

bool CustomApiController::hasLatestRequest() const
{
    return latestRequestRecord().has_value();
}

QString CustomApiController::documentationLink()
{
    // The product's website, where the custom API is described; none without a website.
    const QString site = ProductLinks::fromBuild().website;
    if (site.isEmpty())
        return QString();
    // The slash is added only if the site does not end in one, so both forms give a single slash
    // before "docs".
    return site + (site.endsWith(u'/') ? QString() : QStringLiteral("/"))
        + QStringLiteral("docs/custom-api");
}

QString CustomApiController::baiduPlatformLink()
{
    return QStringLiteral("https://fanyi-api.baidu.com/");
}

QString CustomApiController::text(const QString &key) const
{
    std::optional<QString> *slot = customApiSlot(m_settings, key);
    return slot ? slot->value_or(QString()) : QString();
}

void CustomApiController::setText(const QString &key, const QString &text)
{
    std::optional<QString> *slot = customApiSlot(m_settings, key);
    if (!slot)
        return;
    // Trimming serves only the blank test; a text that is kept is stored with its outer spaces.
    if (noneWhenBlank(key) && text.trimmed().isEmpty())
        slot->reset();
    else
        *slot = text;
}

void CustomApiController::submit(const QString &key, const QString &text)
{
    // Checked here as well as in setText, so that an unknown key does not cause a save.
    if (!customApiSlot(m_settings, key))
        return;
    setText(key, text);
    // The translation service is made from the group at each run: the next one uses this.
    store();
}

void CustomApiController::save(const QVariantMap &texts)
{
    // Walking the known keys instead of the map ignores foreign entries, and a field missing from
    // the map keeps its stored text. All fields are set before the single store().
    for (const QString &key : textKeys())
        if (texts.contains(key))
            setText(key, texts.value(key).toString());
    store();
    showSuccessToast(customApiText(QT_TRANSLATE_NOOP("CustomApiPage", "Save Success")));
}

void CustomApiController::chooseTargetLanguage(const QVariant &value)
{
    bool ok = false;
    const int picked = value.toInt(&ok);
    // A null value can convert to 0, which is a real choice, so it is ruled out apart from the
    // failed conversion. The range check keeps the cast below within the offered values.
    if (!value.isValid() || value.isNull() || !ok || picked < 0 || picked > 1)
        return;
    m_settings.customApi.targetLanguage = TargetLanguage(picked);
    store();
}

void CustomApiController::chooseTranslationType(const QVariant &value)
{
    bool ok = false;
    const int picked = value.toInt(&ok);
    // The same checks as for the language, with 2 as the highest choice.
    if (!value.isValid() || value.isNull() || !ok || picked < 0 || picked > 2)
        return;
    m_settings.customApi.translationType = TranslationType(picked);
    store();
}

std::pair<QString, QString> CustomApiController::splitPathReplacement(const QString &text)
{
    // For the text a\,b,c,d the comma at index 2 follows a backslash and is skipped, and the one
    // at index 4 splits, giving the pattern "a,b" and the replacement "c,d". A comma at index 0
    // has no character before it, so it splits and leaves the pattern empty.
    qsizetype comma = -1;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == u',' && (i == 0 || text[i - 1] != u'\\')) {
            comma = i;
            break;
        }
    // Without a splitting comma the whole text is the pattern and the replacement is empty.
    QString pattern = comma < 0 ? text : text.left(comma);
    QString replacement = comma < 0 ? QString() : text.mid(comma + 1);
    // The backslashes go only after the split; removed earlier, an escaped comma could no longer
    // be told from the separator.
    pattern.replace(QStringLiteral("\\,"), QStringLiteral(","));
    replacement.replace(QStringLiteral("\\,"), QStringLiteral(","));
    return {pattern, replacement};
}

QString CustomApiController::pathReplacementText(const QString &text) const
{
    // A blank text has nothing to split, so the row explains the field instead. Otherwise "a,b" is
    // shown as "a -> b".
    if (text.trimmed().isEmpty())
        return customApiText(QT_TRANSLATE_NOOP("CustomApiPage",
            "After configuration, you can jump to the corresponding webpage from the song "
            "details page."));
    const auto [pattern, replacement] = splitPathReplacement(text);
    return pattern + QStringLiteral(" -> ") + replacement;
}

void CustomApiController::openLink(const QString &link)
{
    // Only the page's own two links are opened. The empty test is needed because
    // documentationLink() is empty without a website, and an empty link would then match it.
    if (!link.isEmpty() && (link == documentationLink() || link == baiduPlatformLink()))
        CommonUtil::openLink(link);
}

void CustomApiController::store()
{
    // Both groups are saved whichever field changed, and before changed() is emitted, so listeners
    // run after the save calls.
    m_settings.saveCustomApiSettings();
    m_settings.saveTranslationServiceSettings();
    Q_EMIT changed();
}
