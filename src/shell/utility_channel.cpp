/*
 * Checks the argument types of requests from a method channel and answers them with an empty
 * value. The constructor registers a handler that picks out the argument and forwards it to
 * utilityChannel, where argumentMap makes it a map and check compares its members with the kinds
 * listed for that method. A mismatch throws std::invalid_argument, which the coroutine's task
 * passes on to whoever awaits it.
 */
#include "shell/utility_channel.h"

#include <QDebug>

#include <stdexcept>

namespace {

// A missing or null argument counts as an empty map, so a request without arguments passes.
QVariantMap argumentMap(const QVariant &argument)
{
    if (!argument.isValid() || argument.isNull())
        return {};
    if (argument.typeId() != QMetaType::QVariantMap)
        throw std::invalid_argument("the argument is not a map");
    return argument.toMap();
}

// Absent and null values pass, which makes each checked member optional. The type must match
// exactly: the string "1" is no integer.
bool isType(const QVariant &v, QMetaType::Type type)
{
    return !v.isValid() || v.isNull() || v.typeId() == type;
}

// Either signed width is accepted, but a double is not, even a whole one such as 3.0.
bool isInteger(const QVariant &v)
{
    return !v.isValid() || v.isNull() || v.typeId() == QMetaType::Int
        || v.typeId() == QMetaType::LongLong;
}

// Whole numbers pass as reals, so a width may arrive as 1 or 1.0.
bool isReal(const QVariant &v)
{
    return isInteger(v) || v.typeId() == QMetaType::Double;
}

// Checks that each named member, when present, has its expected kind.
void check(const QVariantMap &map, std::initializer_list<std::pair<const char *, char>> members)
{
    // The kinds are s string, b bool, i integer, r real and l list. An absent key yields an
    // invalid variant, which passes; members of the map that are not listed go unnoticed, and so
    // does a kind letter without a case.
    for (const auto &[name, kind] : members) {
        const QVariant v = map.value(QString::fromLatin1(name));
        bool ok = true;
        switch (kind) {
        case 's':
            ok = isType(v, QMetaType::QString);
            break;
        case 'b':
            ok = isType(v, QMetaType::Bool);
            break;
        case 'i':
            ok = isInteger(v);
            break;
        case 'r':
            ok = isReal(v);
            break;
        case 'l':
            ok = isType(v, QMetaType::QStringList) || isType(v, QMetaType::QVariantList);
            break;
        }
        if (!ok)
            throw std::invalid_argument(std::string("wrong type for ") + name);
    }
}

} // namespace

LyricsOverlayConfig LyricsOverlayConfig::fromMap(const QVariantMap &map)
{
    // Runs before any value is read, because the conversions below would quietly turn a wrong type
    // into something else: a y of 2.5 throws here instead of being rounded.
    check(map,
        {{"x", 'r'}, {"y", 'i'}, {"width", 'r'}, {"locked", 'b'}, {"currentLine", 's'},
            {"nextLine", 's'}, {"singleLine", 'b'}, {"color", 'i'}, {"fontSize", 'i'}});
    LyricsOverlayConfig c;
    // Null is treated like absent, so a null fontSize leaves the default 16, where toLongLong
    // would give 0.
    const auto has = [&](const char *k) {
        const QVariant v = map.value(QString::fromLatin1(k));
        return v.isValid() && !v.isNull();
    };
    if (has("x"))
        c.x = map.value("x").toDouble();
    if (has("y"))
        c.y = map.value("y").toLongLong();
    if (has("width"))
        c.width = map.value("width").toDouble();
    if (has("locked"))
        c.locked = map.value("locked").toBool();
    if (has("currentLine"))
        c.currentLine = map.value("currentLine").toString();
    if (has("nextLine"))
        c.nextLine = map.value("nextLine").toString();
    if (has("singleLine"))
        c.singleLine = map.value("singleLine").toBool();
    if (has("color"))
        c.color = map.value("color").toLongLong();
    if (has("fontSize"))
        c.fontSize = map.value("fontSize").toLongLong();
    return c;
}

// Writes the defaults too, under the same keys and with types that fromMap accepts, so the result
// can be read back.
QVariantMap LyricsOverlayConfig::toMap() const
{
    return {{"x", x}, {"y", y}, {"width", width}, {"locked", locked}, {"currentLine", currentLine},
        {"nextLine", nextLine}, {"singleLine", singleLine}, {"color", color},
        {"fontSize", fontSize}};
}

UtilityChannel::UtilityChannel()
{
    // The handler captures this, so the object must outlive its registration. A map holding
    // "argument" is replaced by that one value and its other members are dropped; {"keyword": "a"}
    // goes on whole.
    MethodChannel::named(QString::fromLatin1(channelName))
        .setHandler(MethodChannel::Side::app, [this](QString method, QVariantMap arguments) {
            // Channel arguments arrive as a map; a single value travels under "argument".
            const QVariant argument = arguments.contains(QStringLiteral("argument"))
                ? arguments.value(QStringLiteral("argument"))
                : QVariant(arguments);
            return utilityChannel(method, argument);
        });
}

UtilityChannel::~UtilityChannel()
{
    // An empty handler takes the place of the one that points to this object, so later requests do
    // not reach it after destruction.
    MethodChannel::named(QString::fromLatin1(channelName)).setHandler(MethodChannel::Side::app, {});
}

// The parameters are taken by value so that the coroutine owns them for as long as it runs.
QCoro::Task<QVariant> UtilityChannel::utilityChannel(QString method, QVariant argument)
{
    if (method == QLatin1String("homeWidgetAction")) {
        // A wrong argument type is logged here and still answered with an empty value, while for
        // the methods below it fails the call.
        try {
            const QString opt = argumentMap(argument).value(QStringLiteral("opt")).toString();
            Q_UNUSED(
                opt); // playPause, skipNext, skipPrevious, likeDislike, love, unlove: no provider
        } catch (const std::exception &e) {
            qDebug().noquote() << "Error Occurred: " + QString::fromUtf8(e.what())
                    + "\nStackTrace: ";
        }
        co_return QVariant();
    }
    if (method == QLatin1String("mediaLikeEvent"))
        co_return QVariant();
    if (method == QLatin1String("updateLyricsOverlayConfigEvent")) {
        // The config is discarded; the conversion runs only for its type check.
        LyricsOverlayConfig::fromMap(argumentMap(argument));
        co_return QVariant();
    }
    // For getPlaybackStatus the argument is not looked at, so even a non-map passes. Any other
    // method that gets this far, unknown names included, needs a map or nothing.
    const QVariantMap map = [&] {
        if (method == QLatin1String("getPlaybackStatus"))
            return QVariantMap();
        return argumentMap(argument);
    }();
    // The lists name what each method may carry, not what it must. An unknown method matches no
    // branch and gets the same empty answer. For itemIds only the list type is checked, not its
    // elements.
    if (method == QLatin1String("findAudioLibraries"))
        check(map, {{"selected", 'b'}, {"libraryType", 's'}, {"id", 's'}, {"keyword", 's'}});
    else if (method == QLatin1String("findLibrarySections"))
        check(map, {{"selected", 'b'}, {"libraryId", 's'}, {"sectionId", 's'}, {"keyword", 's'}});
    else if (method == QLatin1String("switchLibrary"))
        check(map, {{"libraryId", 's'}, {"sectionId", 's'}});
    else if (method == QLatin1String("findArtists"))
        check(map, {{"keyword", 's'}, {"itemId", 's'}});
    else if (method == QLatin1String("findAlbums"))
        check(map, {{"keyword", 's'}, {"itemId", 's'}, {"artistId", 's'}, {"size", 'i'}});
    else if (method == QLatin1String("findSongs"))
        check(map,
            {{"searchRange", 's'}, {"keyword", 's'}, {"itemId", 's'}, {"artistId", 's'},
                {"albumId", 's'}, {"size", 'i'}});
    else if (method == QLatin1String("playMusic"))
        check(map, {{"playbackType", 's'}, {"itemIds", 'l'}, {"artistId", 's'}, {"albumId", 's'}});
    else if (method == QLatin1String("stopPlayback"))
        check(map, {{"remainMinutes", 'i'}});
    else if (method == QLatin1String("addOrRemoveFromPlaylist"))
        check(map, {{"add", 'b'}, {"itemIds", 'l'}, {"isFavorite", 'b'}, {"playlistTitle", 's'}});
    co_return QVariant();
}
