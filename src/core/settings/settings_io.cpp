/*
 * Moves settings groups between the preferences store and JSON: reading yields none for absent
 * data and throws for malformed data, while saving hands over the whole object as one text. The
 * configuration version sits in the same store as a bare integer outside any group.
 */
#include "core/settings/settings_io.h"

#include "core/log/app_logger.h"
#include "core/settings/preferences_store.h"

std::optional<Json> readSettingsObject(const QString &key)
{
    const PreferencesStore &store = PreferencesStore::instance();
    if (!store.isAvailable())
        return std::nullopt;
    const QVariant raw = store.value(key);
    if (!raw.isValid() || raw.isNull())
        return std::nullopt;
    if (raw.typeId() != QMetaType::QString)
        throw SettingsReadError(
            QStringLiteral("value is not a text (%1)").arg(QString::fromUtf8(raw.typeName())));
    const QString text = raw.toString();
    // Checked before parsing, since an empty text is not valid JSON and would throw.
    if (text.isEmpty())
        return std::nullopt;
    Json decoded = parseJsonText(text);
    if (decoded.is_null())
        return std::nullopt;
    if (!decoded.is_object())
        throw SettingsReadError(QStringLiteral("value is not a JSON object"));
    return decoded;
}

void logSettingsReadFailure(const QString &key, const QString &error)
{
    logError(QStringLiteral("AppSettings"),
        QStringLiteral("读取配置 ") + key + QStringLiteral(" 失败: ") + error);
}

void saveSettings(const QString &key, const Json &object)
{
    PreferencesStore::instance().setText(key, jsonToText(object));
}

void removeSettings(const QString &key)
{
    PreferencesStore::instance().remove(key);
}

int configVersion()
{
    const QVariant raw = PreferencesStore::instance().value(QStringLiteral("version"));
    bool ok = false;
    // Going through text accepts a number stored as an integer or as text: " 3 " gives 3, while
    // "2.1" gives 0.
    const int version = raw.toString().trimmed().toInt(&ok);
    return ok ? version : 0;
}

void saveConfigVersion(int version)
{
    PreferencesStore::instance().setInt(QStringLiteral("version"), version);
}
