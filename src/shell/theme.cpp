/*
 * Holds the colour roles that QML reads by name and swaps them when a new scheme arrives. The
 * built-in dark scheme does double duty: it supplies the starting colours, and its keys decide
 * which names count as roles. The constructor copies it into the instance, applyScheme overwrites
 * entries of that copy, and the property getters look their colour up there on each read. One
 * colorsChanged signal covers all the roles and the dark flag.
 */
#include "shell/theme.h"

#include "shell/qml_singleton.h"

namespace {

// A dark tonal scheme around the default seed colour 0xFF013C6B.
const QHash<QString, QColor> &defaultDarkScheme()
{
    // Built once on first use. The values carry no alpha; QColor::fromRgb makes them opaque. A
    // role missing here would be ignored by applyScheme and left out by roleNames, and its getter
    // would return an invalid colour.
    static const QHash<QString, QColor> scheme{
        {QStringLiteral("primary"), QColor::fromRgb(0xA0CAFDu)},
        {QStringLiteral("onPrimary"), QColor::fromRgb(0x003258u)},
        {QStringLiteral("primaryContainer"), QColor::fromRgb(0x194975u)},
        {QStringLiteral("onPrimaryContainer"), QColor::fromRgb(0xD1E4FFu)},
        {QStringLiteral("inversePrimary"), QColor::fromRgb(0x35618Eu)},
        {QStringLiteral("secondary"), QColor::fromRgb(0xBBC7DBu)},
        {QStringLiteral("onSecondary"), QColor::fromRgb(0x253140u)},
        {QStringLiteral("secondaryContainer"), QColor::fromRgb(0x3B4858u)},
        {QStringLiteral("onSecondaryContainer"), QColor::fromRgb(0xD7E3F7u)},
        {QStringLiteral("tertiary"), QColor::fromRgb(0xD6BEE4u)},
        {QStringLiteral("onTertiary"), QColor::fromRgb(0x3B2948u)},
        {QStringLiteral("tertiaryContainer"), QColor::fromRgb(0x523F5Fu)},
        {QStringLiteral("onTertiaryContainer"), QColor::fromRgb(0xF2DAFFu)},
        {QStringLiteral("error"), QColor::fromRgb(0xFFB4ABu)},
        {QStringLiteral("onError"), QColor::fromRgb(0x690005u)},
        {QStringLiteral("errorContainer"), QColor::fromRgb(0x93000Au)},
        {QStringLiteral("onErrorContainer"), QColor::fromRgb(0xFFDAD6u)},
        {QStringLiteral("background"), QColor::fromRgb(0x111418u)},
        {QStringLiteral("onBackground"), QColor::fromRgb(0xE1E2E8u)},
        {QStringLiteral("surface"), QColor::fromRgb(0x111418u)},
        {QStringLiteral("onSurface"), QColor::fromRgb(0xE1E2E8u)},
        {QStringLiteral("surfaceVariant"), QColor::fromRgb(0x43474Eu)},
        {QStringLiteral("onSurfaceVariant"), QColor::fromRgb(0xC3C7CFu)},
        {QStringLiteral("surfaceTint"), QColor::fromRgb(0xA0CAFDu)},
        {QStringLiteral("inverseSurface"), QColor::fromRgb(0xE1E2E8u)},
        {QStringLiteral("inverseOnSurface"), QColor::fromRgb(0x2E3135u)},
        {QStringLiteral("outline"), QColor::fromRgb(0x8D9199u)},
        {QStringLiteral("outlineVariant"), QColor::fromRgb(0x43474Eu)},
        {QStringLiteral("shadow"), QColor::fromRgb(0x000000u)},
        {QStringLiteral("scrim"), QColor::fromRgb(0x000000u)},
    };
    return scheme;
}

} // namespace

Theme::Theme(QObject *parent)
    : QObject(parent)
    , m_roles(defaultDarkScheme())
{
}

const QStringList &Theme::roleNames()
{
    static const QStringList names = [] {
        QStringList all;
        const QMetaObject &meta = Theme::staticMetaObject;
        // Starting at propertyOffset skips the properties inherited from QObject. The names come
        // out in declaration order, and the filter drops the dark flag, status colours, sizes and
        // fonts.
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
            const QMetaProperty property = meta.property(i);
            if (defaultDarkScheme().contains(QString::fromLatin1(property.name())))
                all << QString::fromLatin1(property.name());
        }
        return all;
    }();
    return names;
}

void Theme::applyScheme(const QHash<QString, QColor> &scheme, bool dark)
{
    for (auto it = scheme.begin(); it != scheme.end(); ++it) {
        // Unknown names are dropped, so the set of roles never grows. A partial scheme is allowed:
        // roles it lacks keep their previous colour.
        if (m_roles.contains(it.key()))
            m_roles.insert(it.key(), it.value());
    }
    // The flag must be set before the signal, because the dark property is notified by
    // colorsChanged too and bindings read it again at once.
    m_dark = dark;
    Q_EMIT colorsChanged();
}

QString Theme::fontFamily() const
{
    // Carries Latin and CJK glyphs alike, so Chinese titles never fall back to boxes.
    return QStringLiteral("WenQuanYi Micro Hei");
}

// Returns a reference to the pointer, so a caller can assign the current instance as well as read
// it. It is null until then, and the slot does not own what it points to.
Theme *&Theme::currentSlot()
{
    static Theme *current = nullptr;
    return current;
}

Theme *Theme::create(QQmlEngine *engine, QJSEngine *)
{
    return appOwnedSingleton<Theme>(engine);
}
