#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

class QCoreApplication;

// A locale as the system or the settings name it: language code, optional script and region.
// QLocale is not used for the resolution because it fills in a likely script by itself
// (zh-HK becomes Traditional Han), while a locale without a script must read as Simplified.
struct AppLocale
{
    QString languageCode; // lower case, deprecated codes replaced ("iw" is read as "he")
    QString scriptCode; // title case ("Hant"), empty when none
    QString countryCode; // upper case, empty when none

    // Parses "zh-Hant-TW", "zh_Hant_TW", "es_MX.UTF-8", "en".
    static AppLocale parse(const QString &name);
    QString toString() const; // "zh_Hant_TW"
    bool operator==(const AppLocale &) const = default;
};

// The supported locales, in this order: en, es, zh, zh with the script Hant.
QList<AppLocale> supportedAppLocales();

// The variant of the app's texts a locale gets: "zh_Hant", "zh", "es" or "en" (the names of
// the translation files; English is the source language).
class UnsupportedLocaleError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
QString lookupAppLocalizations(const AppLocale &locale); // throws UnsupportedLocaleError

// The locale to use from the "language" setting (stored name: "en", "zhCn", "zhHant", "es",
// anything else counts as "system") and the system's preferred locales.
std::optional<AppLocale> resolveAppLocale(const QString &languageSetting,
    const std::optional<QList<AppLocale>> &preferred,
    const QList<AppLocale> &supported = supportedAppLocales());

// The system's preferred locales, most preferred first.
QList<AppLocale> systemPreferredLocales();

// Installs the Qt translation of the resolved variant on the application (removing the one
// installed before; English has only its plural forms), and makes the resolved locale the
// default one for dates and numbers. Returns the variant in force.
QString installAppTranslation(const QString &languageSetting);

// Fired after the language setting changed; the window's texts follow it.
struct LanguageChangedEvent
{
};
