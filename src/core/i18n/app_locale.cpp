/*
 * Locale names are taken apart, matched against the supported locales and turned into the
 * installed translation. The path runs from the setting and the system's list through
 * resolveAppLocale, which may answer with a system locale including its region, to
 * lookupAppLocalizations, which reduces that to the name of a translation file. Number and date
 * formats take the full locale, the texts only the variant. installAppTranslation keeps the
 * current translator in a static pointer, so a second call replaces the first one's work.
 */
#include "core/i18n/app_locale.h"

#include "core/log/app_logger.h"

#include <QCoreApplication>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QTranslator>

#include <memory>

namespace {

// Old and new codes name the same language; without this a system reporting "iw" would not match
// an entry for "he".
QString replaceDeprecated(const QString &code)
{
    static const QList<std::pair<QString, QString>> replaced = {
        {QStringLiteral("iw"), QStringLiteral("he")},
        {QStringLiteral("in"), QStringLiteral("id")},
        {QStringLiteral("ji"), QStringLiteral("yi")},
        {QStringLiteral("jw"), QStringLiteral("jv")},
        {QStringLiteral("mo"), QStringLiteral("ro")},
    };
    for (const auto &[from, to] : replaced) {
        if (code == from)
            return to;
    }
    return code;
}

// True for an empty string as well; the caller checks the length first.
bool isLetters(const QString &s)
{
    for (QChar c : s) {
        if (!c.isLetter())
            return false;
    }
    return true;
}

} // namespace

AppLocale AppLocale::parse(const QString &name)
{
    QString text = name.trimmed();
    // Drops an encoding or modifier: "es_MX.UTF-8" becomes "es_MX" before the split.
    const qsizetype cut = text.indexOf(QRegularExpression(QStringLiteral("[.@]")));
    if (cut >= 0)
        text.truncate(cut);
    const QStringList parts
        = text.split(QRegularExpression(QStringLiteral("[-_]")), Qt::SkipEmptyParts);
    // An empty name, or one of separators alone, gives a locale whose three codes are empty.
    AppLocale locale;
    if (parts.isEmpty())
        return locale;
    locale.languageCode = replaceDeprecated(parts.first().toLower());
    // A script counts only directly after the language, and the first part of two or three
    // characters becomes the region. "zh-Hant-TW" gives zh, Hant, TW; "es-419" gives es and the
    // region 419. Other parts are passed over.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString &part = parts[i];
        if (i == 1 && part.size() == 4 && isLetters(part))
            locale.scriptCode = part.left(1).toUpper() + part.mid(1).toLower();
        else if (locale.countryCode.isEmpty() && (part.size() == 2 || part.size() == 3))
            locale.countryCode = part.toUpper();
    }
    return locale;
}

QString AppLocale::toString() const
{
    QString out = languageCode;
    if (!scriptCode.isEmpty())
        out += QLatin1Char('_') + scriptCode;
    if (!countryCode.isEmpty())
        out += QLatin1Char('_') + countryCode;
    return out;
}

QList<AppLocale> supportedAppLocales()
{
    return {AppLocale{QStringLiteral("en"), {}, {}}, AppLocale{QStringLiteral("es"), {}, {}},
        AppLocale{QStringLiteral("zh"), {}, {}},
        AppLocale{QStringLiteral("zh"), QStringLiteral("Hant"), {}}};
}

QString lookupAppLocalizations(const AppLocale &locale)
{
    // Must come before the plain "zh" test below, which would catch Traditional Chinese too.
    if (locale.languageCode == QLatin1String("zh") && locale.scriptCode == QLatin1String("Hant"))
        return QStringLiteral("zh_Hant");
    if (locale.languageCode == QLatin1String("en"))
        return QStringLiteral("en");
    if (locale.languageCode == QLatin1String("es"))
        return QStringLiteral("es");
    if (locale.languageCode == QLatin1String("zh"))
        return QStringLiteral("zh");
    const QString message
        = QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"")
        + locale.toString()
        + QStringLiteral("\". This is likely an issue with the localizations generation tool.");
    throw UnsupportedLocaleError(message.toStdString());
}

std::optional<AppLocale> resolveAppLocale(const QString &languageSetting,
    const std::optional<QList<AppLocale>> &preferred, const QList<AppLocale> &supported)
{
    // `script` has three states: nullopt accepts any script, an empty string wants a locale
    // without one, and a text wants exactly that script.
    auto firstWith
        = [&](const QString &code, std::optional<QString> script) -> std::optional<AppLocale> {
        for (const AppLocale &s : supported) {
            if (s.languageCode == code && (!script || s.scriptCode == *script))
                return s;
        }
        return std::nullopt;
    };
    const std::optional<AppLocale> fallback = firstWith(QStringLiteral("en"), std::nullopt);

    if (languageSetting == QLatin1String("en"))
        return firstWith(QStringLiteral("en"), std::nullopt);
    if (languageSetting == QLatin1String("es"))
        return firstWith(QStringLiteral("es"), std::nullopt);
    // The empty script keeps the Hant entry out, whatever the order of `supported`.
    if (languageSetting == QLatin1String("zhCn"))
        return firstWith(QStringLiteral("zh"), QString());
    if (languageSetting == QLatin1String("zhHant"))
        return firstWith(QStringLiteral("zh"), QStringLiteral("Hant"));

    // No list and a list without a match both end at English, or at nullopt when `supported` has
    // no English.
    if (!preferred)
        return fallback;
    // The user's order outweighs the order of `supported`. With fr, then zh-Hant-HK, French
    // matches nothing; the Chinese entry passes over plain zh, because its script differs, and
    // matches zh with Hant. The answer is zh_Hant_HK.
    for (const AppLocale &wanted : *preferred) {
        for (const AppLocale &s : supported) {
            if (s.languageCode != wanted.languageCode)
                continue;
            // The system's own locale is answered, so its region survives; the variant is
            // chosen from it afterwards.
            if (wanted.scriptCode.isEmpty() || wanted.scriptCode == QLatin1String("Hans")
                || wanted.scriptCode == s.scriptCode)
                return wanted;
        }
    }
    return fallback;
}

namespace {

AppLocale withPlatformScript(AppLocale locale)
{
    // Where other systems name Taiwan's, Hong Kong's and Macao's Chinese "zh-Hant-TW", Linux
    // names them by the region alone ("zh_TW.UTF-8"): the region stands for the script there.
    static const QStringList traditionalRegions
        = {QStringLiteral("TW"), QStringLiteral("HK"), QStringLiteral("MO")};
    // A script that was named stays: zh-Hans-HK remains Simplified.
    if (locale.languageCode == QLatin1String("zh") && locale.scriptCode.isEmpty()
        && traditionalRegions.contains(locale.countryCode))
        locale.scriptCode = QStringLiteral("Hant");
    return locale;
}

} // namespace

QList<AppLocale> systemPreferredLocales()
{
    QList<AppLocale> out;
    // QLocale::system() is not changed by QLocale::setDefault, so the default set by an earlier
    // installAppTranslation does not show up here as a system preference.
    for (const QString &name : QLocale::system().uiLanguages())
        out << withPlatformScript(AppLocale::parse(name));
    return out;
}

QString installAppTranslation(const QString &languageSetting)
{
    // A child of the application object: it goes with it, never after it.
    static QPointer<QTranslator> installed;
    // Stays in force when no locale was resolved or the lookup throws.
    QString variant = QStringLiteral("en");
    const std::optional<AppLocale> locale
        = resolveAppLocale(languageSetting, systemPreferredLocales());
    if (locale) {
        try {
            variant = lookupAppLocalizations(*locale);
        } catch (const UnsupportedLocaleError &e) {
            logError(QStringLiteral("app"), QString::fromUtf8(e.what()));
        }
    }
    // Dates and numbers follow the language too: the resolved locale (its region kept), else
    // the variant's own.
    QLocale formats(locale ? locale->toString() : variant);
    // QLocale turns a name it does not know into the C locale, whose formats belong to no
    // language; the variant's own formats are used then.
    if (formats.language() == QLocale::C)
        formats = QLocale(variant);
    QLocale::setDefault(formats);
    // The old translator leaves the application before it is deleted. The QPointer is null on the
    // first call, and also when the application has already deleted its child.
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed.data();
    }
    // English is the source; its file only holds the plural forms of counted texts.
    auto translator = std::make_unique<QTranslator>();
    // On failure the unique_ptr frees the new translator. The old one is gone by now, so the
    // source texts show, although the variant is still returned.
    if (!translator->load(QStringLiteral(":/i18n/tonvale_") + variant)) {
        logWarning(QStringLiteral("app"), QStringLiteral("no translation for ") + variant);
        return variant;
    }
    // From here the application owns the translator, and `installed` only watches it.
    translator->setParent(QCoreApplication::instance());
    installed = translator.release();
    QCoreApplication::installTranslator(installed);
    return variant;
}
