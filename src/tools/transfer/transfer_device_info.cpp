/*
 * Builds the description an instance gives of itself in a transfer and reads the one the other
 * side sends. The outgoing text and query are both made from toJson, so a member added there
 * reaches both forms. Incoming query texts are first put into a JSON object and then go through
 * fromJson, so one set of checks serves both forms.
 */
#include "tools/transfer/transfer_device_info.h"

#include "service/settings/app_settings.h"

#include <QRandomGenerator>

#include <array>

namespace {

// The count is part of the type: with fewer words than 32 the remaining entries would be null
// pointers that randomFriendlyName could still pick, so change the count together with the list.
constexpr std::array<const char *, 32> kFriendlyFirstWords{"amber", "brave", "calm", "clever",
    "crisp", "eager", "fancy", "gentle", "golden", "happy", "jolly", "kind", "lively", "lucky",
    "mellow", "merry", "misty", "noble", "proud", "quick", "quiet", "rapid", "silver", "smooth",
    "sunny", "swift", "tidy", "vivid", "warm", "wild", "wise", "young"};
constexpr std::array<const char *, 32> kFriendlySecondWords{"apple", "badger", "breeze", "canyon",
    "cedar", "cloud", "comet", "falcon", "forest", "garden", "harbor", "island", "lantern", "maple",
    "meadow", "melody", "otter", "panda", "pebble", "planet", "river", "rocket", "sparrow",
    "spring", "star", "stone", "summit", "tiger", "valley", "violin", "willow", "window"};

QString capitalisedWord(const char *word)
{
    QString text = QString::fromLatin1(word);
    // The word must not be empty, since index 0 is used without a check.
    text[0] = text.at(0).toUpper();
    return text;
}

QString infoTextMember(const Json &json, const char *key)
{
    // The presence test comes first because at() on an absent key would throw the JSON library's
    // own exception instead of SettingsReadError.
    if (!json.contains(key) || !json.at(key).is_string())
        throw SettingsReadError(
            QStringLiteral("\"%1\" is missing or not a text").arg(QLatin1String(key)));
    return QString::fromStdString(json.at(key).get<std::string>());
}

int infoVersionOfText(const QString &text)
{
    bool ok = false;
    // "28" gives 28, while "", "1.5" and "3000000000" (too large for an int) all fail the
    // conversion and give 1.
    const int value = text.toInt(&ok, 10);
    return ok ? value : 1;
}

int infoVersionMember(const Json &json, const char *key, std::optional<int> whenMissing)
{
    if (!json.contains(key)) {
        if (whenMissing)
            return *whenMissing;
        throw SettingsReadError(QStringLiteral("\"%1\" is missing").arg(QLatin1String(key)));
    }
    const Json &value = json.at(key);
    if (value.is_string())
        return infoVersionOfText(QString::fromStdString(value.get<std::string>()));
    if (value.is_number_integer()) {
        const auto number = value.get<qint64>();
        // The range is tested in 64 bits before the cast. The number 3000000000 therefore reaches
        // the throw below, although the same digits sent as a text would read as 1.
        if (number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max())
            return int(number);
    }
    throw SettingsReadError(QStringLiteral("\"%1\" is not an integer").arg(QLatin1String(key)));
}

} // namespace

// Each call draws a new friendly name, so two results can be unequal; keep one result where the
// name has to stay the same.
TransferDeviceInfo TransferDeviceInfo::local()
{
    TransferDeviceInfo info;
    info.clientName = QStringLiteral("Tonvale");
    info.clientVersion = QStringLiteral(TONVALE_VERSION);
    info.buildNumber = QStringLiteral(TONVALE_BUILD_NUMBER);
    info.friendlyName = randomFriendlyName();
    info.settingsVersion = AppSettings::currentVersion;
    info.dbVersion = currentDbVersion;
    info.syncDataVersion = currentSyncDataVersion;
    return info;
}

QString TransferDeviceInfo::randomFriendlyName()
{
    QRandomGenerator *random = QRandomGenerator::system();
    // bounded() excludes its argument, so the index is 0 to 31 and at() stays in range. The 32 x
    // 32 = 1024 combinations are too few to serve as a unique identity.
    return capitalisedWord(kFriendlyFirstWords.at(random->bounded(int(kFriendlyFirstWords.size()))))
        + capitalisedWord(
            kFriendlySecondWords.at(random->bounded(int(kFriendlySecondWords.size()))));
}

Json TransferDeviceInfo::toJson() const
{
    Json j = Json::object();
    j["clientName"] = jsonValue(clientName);
    j["clientVersion"] = jsonValue(clientVersion);
    j["buildNumber"] = jsonValue(buildNumber);
    j["friendlyName"] = jsonValue(friendlyName);
    j["settingsVersion"] = settingsVersion;
    j["dbVersion"] = dbVersion;
    j["syncDataVersion"] = syncDataVersion;
    return j;
}

QString TransferDeviceInfo::toJsonText() const
{
    return QString::fromStdString(toJson().dump());
}

QUrlQuery TransferDeviceInfo::toQuery() const
{
    QUrlQuery query;
    // A named object is needed because items() only refers to it; calling items() on the temporary
    // result of toJson() would leave the loop with a dangling reference.
    const Json json = toJson();
    for (const auto &[key, value] : json.items()) {
        // What is not a text is read as an integer, so a new member of another kind, such as a
        // fraction, would need its own branch.
        const QString text = value.is_string() ? QString::fromStdString(value.get<std::string>())
                                               : QString::number(value.get<qint64>());
        query.addQueryItem(QString::fromStdString(key), text);
    }
    return query;
}

TransferDeviceInfo TransferDeviceInfo::fromJson(const Json &json)
{
    if (!json.is_object())
        throw SettingsReadError(QStringLiteral("the device description is not an object"));
    TransferDeviceInfo info;
    info.clientName = infoTextMember(json, "clientName");
    info.clientVersion = infoTextMember(json, "clientVersion");
    info.buildNumber = infoTextMember(json, "buildNumber");
    info.friendlyName = infoTextMember(json, "friendlyName");
    info.settingsVersion = infoVersionMember(json, "settingsVersion", std::nullopt);
    info.dbVersion = infoVersionMember(json, "dbVersion", std::nullopt);
    info.syncDataVersion = infoVersionMember(json, "syncDataVersion", 0);
    return info;
}

TransferDeviceInfo TransferDeviceInfo::fromTexts(const QMap<QString, QString> &texts)
{
    Json json = Json::object();
    // The versions become JSON texts here, so fromJson converts them from decimal: "28" reads as
    // 28 again. Keys it does not ask for are ignored.
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        json[it.key().toStdString()] = it.value().toStdString();
    return fromJson(json);
}
