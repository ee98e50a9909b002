#pragma once

#include <QColor>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The one theme object every QML file reads: the Material 3 colour roles of the current scheme,
// the sizes and the fonts. The colour roles hold a fixed dark scheme until a scheme generated
// from the seed colour is applied through `applyScheme`. The app owns the instance; QML reaches
// it as the singleton `Theme` of Tonvale.Shell.
class Theme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QColor primary READ primary NOTIFY colorsChanged)
    Q_PROPERTY(QColor onPrimary READ onPrimary NOTIFY colorsChanged)
    Q_PROPERTY(QColor primaryContainer READ primaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor onPrimaryContainer READ onPrimaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor inversePrimary READ inversePrimary NOTIFY colorsChanged)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY colorsChanged)
    Q_PROPERTY(QColor onSecondary READ onSecondary NOTIFY colorsChanged)
    Q_PROPERTY(QColor secondaryContainer READ secondaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor onSecondaryContainer READ onSecondaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor tertiary READ tertiary NOTIFY colorsChanged)
    Q_PROPERTY(QColor onTertiary READ onTertiary NOTIFY colorsChanged)
    Q_PROPERTY(QColor tertiaryContainer READ tertiaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor onTertiaryContainer READ onTertiaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor error READ error NOTIFY colorsChanged)
    Q_PROPERTY(QColor onError READ onError NOTIFY colorsChanged)
    Q_PROPERTY(QColor errorContainer READ errorContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor onErrorContainer READ onErrorContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor background READ background NOTIFY colorsChanged)
    Q_PROPERTY(QColor onBackground READ onBackground NOTIFY colorsChanged)
    Q_PROPERTY(QColor surface READ surface NOTIFY colorsChanged)
    Q_PROPERTY(QColor onSurface READ onSurface NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceVariant READ surfaceVariant NOTIFY colorsChanged)
    Q_PROPERTY(QColor onSurfaceVariant READ onSurfaceVariant NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceTint READ surfaceTint NOTIFY colorsChanged)
    Q_PROPERTY(QColor inverseSurface READ inverseSurface NOTIFY colorsChanged)
    Q_PROPERTY(QColor inverseOnSurface READ inverseOnSurface NOTIFY colorsChanged)
    Q_PROPERTY(QColor outline READ outline NOTIFY colorsChanged)
    Q_PROPERTY(QColor outlineVariant READ outlineVariant NOTIFY colorsChanged)
    Q_PROPERTY(QColor shadow READ shadow NOTIFY colorsChanged)
    Q_PROPERTY(QColor scrim READ scrim NOTIFY colorsChanged)

    Q_PROPERTY(bool dark READ dark NOTIFY colorsChanged)
    // Status colours of the toasts: the 500 shades of the standard material palette.
    Q_PROPERTY(QColor success READ success CONSTANT)
    Q_PROPERTY(QColor info READ info CONSTANT)
    Q_PROPERTY(QColor warning READ warning CONSTANT)
    Q_PROPERTY(QColor amber READ amber CONSTANT)
    Q_PROPERTY(QColor danger READ danger CONSTANT)

    // Sizes (device-independent pixels) and fonts.
    Q_PROPERTY(int spacing READ spacing CONSTANT)
    Q_PROPERTY(int radius READ radius CONSTANT)
    Q_PROPERTY(int sheetRadius READ sheetRadius CONSTANT)
    Q_PROPERTY(int toolbarHeight READ toolbarHeight CONSTANT)
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    Q_PROPERTY(int fontSizeSmall READ fontSizeSmall CONSTANT)
    Q_PROPERTY(int fontSizeBody READ fontSizeBody CONSTANT)
    Q_PROPERTY(int fontSizeTitle READ fontSizeTitle CONSTANT)
    Q_PROPERTY(int fontSizeHeadline READ fontSizeHeadline CONSTANT)
    // Every dialog and sheet animates over this many milliseconds.
    Q_PROPERTY(int dialogAnimationMs READ dialogAnimationMs CONSTANT)

public:
    // No default constructor: Qt 6.4 would build its own singleton with it instead of asking
    // `create` for the app's instance.
    explicit Theme(QObject *parent);

    // The colour roles by name; the names are those of the properties above.
    static const QStringList &roleNames();
    QColor role(const QString &name) const { return m_roles.value(name); }
    // Replaces the roles found in `scheme` (name to colour), keeps the others, then notifies.
    void applyScheme(const QHash<QString, QColor> &scheme, bool dark);
    bool dark() const { return m_dark; }

    // The colour roles.
    QColor primary() const { return role(QStringLiteral("primary")); }
    QColor onPrimary() const { return role(QStringLiteral("onPrimary")); }
    QColor primaryContainer() const { return role(QStringLiteral("primaryContainer")); }
    QColor onPrimaryContainer() const { return role(QStringLiteral("onPrimaryContainer")); }
    QColor inversePrimary() const { return role(QStringLiteral("inversePrimary")); }
    QColor secondary() const { return role(QStringLiteral("secondary")); }
    QColor onSecondary() const { return role(QStringLiteral("onSecondary")); }
    QColor secondaryContainer() const { return role(QStringLiteral("secondaryContainer")); }
    QColor onSecondaryContainer() const { return role(QStringLiteral("onSecondaryContainer")); }
    QColor tertiary() const { return role(QStringLiteral("tertiary")); }
    QColor onTertiary() const { return role(QStringLiteral("onTertiary")); }
    QColor tertiaryContainer() const { return role(QStringLiteral("tertiaryContainer")); }
    QColor onTertiaryContainer() const { return role(QStringLiteral("onTertiaryContainer")); }
    QColor error() const { return role(QStringLiteral("error")); }
    QColor onError() const { return role(QStringLiteral("onError")); }
    QColor errorContainer() const { return role(QStringLiteral("errorContainer")); }
    QColor onErrorContainer() const { return role(QStringLiteral("onErrorContainer")); }
    QColor background() const { return role(QStringLiteral("background")); }
    QColor onBackground() const { return role(QStringLiteral("onBackground")); }
    QColor surface() const { return role(QStringLiteral("surface")); }
    QColor onSurface() const { return role(QStringLiteral("onSurface")); }
    QColor surfaceVariant() const { return role(QStringLiteral("surfaceVariant")); }
    QColor onSurfaceVariant() const { return role(QStringLiteral("onSurfaceVariant")); }
    QColor surfaceTint() const { return role(QStringLiteral("surfaceTint")); }
    QColor inverseSurface() const { return role(QStringLiteral("inverseSurface")); }
    QColor inverseOnSurface() const { return role(QStringLiteral("inverseOnSurface")); }
    QColor outline() const { return role(QStringLiteral("outline")); }
    QColor outlineVariant() const { return role(QStringLiteral("outlineVariant")); }
    QColor shadow() const { return role(QStringLiteral("shadow")); }
    QColor scrim() const { return role(QStringLiteral("scrim")); }

    QColor success() const { return QColor(0x4C, 0xAF, 0x50); }
    QColor info() const { return QColor(0x21, 0x96, 0xF3); }
    QColor warning() const { return QColor(0xFF, 0x98, 0x00); }
    QColor amber() const { return QColor(0xFF, 0xC1, 0x07); }
    QColor danger() const { return QColor(0xF4, 0x43, 0x36); }

    int spacing() const { return 8; }
    int radius() const { return 8; }
    int sheetRadius() const { return 16; }
    int toolbarHeight() const { return 52; }
    QString fontFamily() const;
    int fontSizeSmall() const { return 12; }
    int fontSizeBody() const { return 14; }
    int fontSizeTitle() const { return 16; }
    int fontSizeHeadline() const { return 20; }
    int dialogAnimationMs() const { return 200; }

    // QML's singleton: the instance the app registered, else one of the engine's own (tests).
    static Theme *create(QQmlEngine *engine, QJSEngine *);
    static Theme *&currentSlot();

Q_SIGNALS:
    void colorsChanged();

private:
    QHash<QString, QColor> m_roles;
    bool m_dark = true;
};
