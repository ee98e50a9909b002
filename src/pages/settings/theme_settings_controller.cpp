/*
 * Turns menu picks into stored theme settings and tells the rest of the app about them. The choose
 * methods check their QVariant, change the shared settings object, save it and emit changed for
 * the page's own bindings. Theme type and primary colour then send a newly built theme state over
 * the event bus, while cover style and power saving send an AppearanceChangedEvent. Choosing a
 * theme type runs as a coroutine, because the default theme first derives its primary colour from
 * the background picture.
 */
#include "pages/settings/theme_settings_controller.h"

#include "core/async/detached.h"
#include "core/event_bus/app_event_bus.h"
#include "playback/cover_palette.h"
#include "service/settings/app_settings.h"
#include "shell/appearance_changed_event.h"
#include "shell/background/custom_background.h"
#include "shell/theme_changed_notice.h"

#include <QColor>
#include <QCoreApplication>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>

namespace {
// Translates at run time. The literals are marked with QT_TRANSLATE_NOOP where they are passed in,
// since lupdate cannot extract a text from a variable.
QString themeText(const char *text)
{
    return QCoreApplication::translate("ThemeSettingsPage", text);
}

QVariantMap themeOption(const QVariant &value, const QString &label)
{
    return {{QStringLiteral("value"), value}, {QStringLiteral("label"), label}};
}

// The picture the background shows, as a file QImageReader reads.
QString backgroundPictureFile(const ThemeSettings &theme)
{
    const QUrl source(backgroundImageSource(theme));
    if (source.isLocalFile())
        return source.toLocalFile();
    // QImageReader opens resources by their ":" path, not by URL: "qrc:/a/b.png" becomes
    // ":/a/b.png".
    return source.scheme() == u"qrc" ? u':' + source.path() : source.toString();
}
} // namespace

// The order matters: primaryColors() pairs these colours with its names by index, so a colour
// added here needs a name at the same position there.
const QList<quint32> &ThemeSettingsController::paletteColours()
{
    static const QList<quint32> colours{0xFFF44336, 0xFFE91E63, 0xFF9C27B0, 0xFF3F51B5, 0xFF2196F3,
        0xFF00BCD4, 0xFF009688, 0xFF4CAF50, 0xFFCDDC39, 0xFFFFEB3B, 0xFFFF9800};
    return colours;
}

ThemeSettingsController::ThemeSettingsController(QObject *parent)
    : ThemeSettingsController(QtTimer::factory(), parent)
{
}

ThemeSettingsController::ThemeSettingsController(TimerFactory paletteTimers, QObject *parent)
    : QObject(parent)
    , m_bus(appEventBus())
    , m_settings(AppSettings::instance())
    , m_paletteTimers(std::move(paletteTimers))
{
}

int ThemeSettingsController::themeType() const
{
    return int(m_settings.theme.themeType);
}

// The values are what chooseThemeType() casts to ThemeType, so they have to agree with the enum,
// and its range check with this list.
QVariantList ThemeSettingsController::themeTypes()
{
    return {themeOption(0, themeText(QT_TRANSLATE_NOOP("ThemeSettingsPage", "Default Theme"))),
        themeOption(1, themeText(QT_TRANSLATE_NOOP("ThemeSettingsPage", "Light Theme"))),
        themeOption(2, themeText(QT_TRANSLATE_NOOP("ThemeSettingsPage", "Dark Theme"))),
        themeOption(3, themeText(QT_TRANSLATE_NOOP("ThemeSettingsPage", "Follow System")))};
}

double ThemeSettingsController::primaryColor() const
{
    const std::optional<qint64> stored = m_settings.theme.primaryColor;
    // A colour taken from a background picture need not be in the palette; it then shows as -1,
    // just like no stored colour. The result is a double because 0xFFF44336 is 4294198070, too big
    // for an int, while a double holds it exactly.
    if (stored && paletteColours().contains(quint32(*stored)))
        return double(quint32(*stored));
    return -1;
}

QVariantList ThemeSettingsController::primaryColors()
{
    static const char *const names[] = {QT_TRANSLATE_NOOP("ThemeSettingsPage", "Red"),
        QT_TRANSLATE_NOOP("ThemeSettingsPage", "Pink"),
        QT_TRANSLATE_NOOP("ThemeSettingsPage", "Purple"),
        QT_TRANSLATE_NOOP("ThemeSettingsPage", "Indigo"),
        QT_TRANSLATE_NOOP("ThemeSettingsPage", "Blue"),
        QT_TRANSLATE_NOOP("ThemeSettingsPage", "Cyan"),
        QT_TRANSLATE_NOOP("ThemeSettingsPage", "Teal"),
        QT_TRANSLATE_NOOP("ThemeSettingsPage", "Green"),
        QT_TRANSLATE_NOOP("ThemeSettingsPage", "Lime"),
        QT_TRANSLATE_NOOP("ThemeSettingsPage", "Yellow"),
        QT_TRANSLATE_NOOP("ThemeSettingsPage", "Orange")};
    // The marker for "Default" is a double like the other values, and negative so that it cannot
    // equal a colour.
    QVariantList options{
        themeOption(-1.0, themeText(QT_TRANSLATE_NOOP("ThemeSettingsPage", "Default")))};
    for (qsizetype i = 0; i < paletteColours().size(); ++i) {
        QVariantMap option = themeOption(double(paletteColours()[i]), themeText(names[i]));
        // Just the real colours carry "color"; the "Default" entry has no such key.
        option.insert(QStringLiteral("color"), QColor::fromRgba(paletteColours()[i]));
        options << option;
    }
    return options;
}

int ThemeSettingsController::coverStyle() const
{
    return int(m_settings.theme.albumCoverStyle);
}

QVariantList ThemeSettingsController::coverStyles()
{
    return {themeOption(0, themeText(QT_TRANSLATE_NOOP("ThemeSettingsPage", "Circle"))),
        themeOption(1, themeText(QT_TRANSLATE_NOOP("ThemeSettingsPage", "Square")))};
}

bool ThemeSettingsController::showSettingIcon() const
{
    return m_settings.theme.showSettingIcon.value();
}

bool ThemeSettingsController::powerSaveMode() const
{
    return m_settings.theme.powerSaveMode;
}

bool ThemeSettingsController::customBackgroundShown() const
{
    return m_settings.theme.themeType == ThemeType::defaultTheme;
}

void ThemeSettingsController::chooseThemeType(const QVariant &type)
{
    bool ok = false;
    const int value = type.toInt(&ok);
    // The range is checked before the cast, so a number outside 0 to 3 does not become a
    // ThemeType.
    if (!type.isValid() || type.isNull() || !ok || value < 0 || value > 3)
        return;
    // The owner is empty instead of this, as the task still has to save and notify after the page
    // has closed; setThemeType() tracks the controller itself.
    runDetached(std::shared_ptr<void>(), setThemeType(ThemeType(value)));
}

QCoro::Task<void> ThemeSettingsController::setThemeType(ThemeType type)
{
    QPointer<ThemeSettingsController> self(this);
    // Both outlive the controller.
    AppSettings &settings = m_settings;
    AppEventBus &bus = m_bus;
    // A reference to the shared settings, not a copy: a choice made while the palette is awaited
    // is part of what is saved and announced below.
    ThemeSettings &theme = settings.theme;
    theme.themeType = type;
    // The type is set and announced before the wait, so the menu shows the pick at once while busy
    // is true. Saving comes after the palette.
    m_busy = true;
    Q_EMIT changed();
    if (type == ThemeType::defaultTheme) {
        const QString picture = backgroundPictureFile(theme);
        // Without a palette (the picture cannot be read, or it takes too long) the primary
        // colour stays as it was.
        std::optional<ColorPalette> palette;
        try {
            // The timers from the factory limit this wait. A thrown error is caught below and
            // leaves the palette empty, the same as getting none.
            palette = co_await coverPalette(picture, m_paletteTimers());
        } catch (...) {
            const QString failure = errorText(std::current_exception());
            qWarning("no palette of the background %s: %s; the primary colour stays",
                qPrintable(picture), qPrintable(failure));
        }
        // Two cases differ here: without a palette the stored colour stays, but a palette without
        // a first swatch clears it back to the default.
        if (palette) {
            const std::optional<quint32> seed = palette->firstSwatchColour();
            theme.primaryColor = seed ? std::optional<qint64>(qint64(*seed)) : std::nullopt;
        }
    }
    // Reached for each theme type and also when the page is gone. Just the busy flag and the
    // signal below need the controller.
    settings.saveThemeSettings();
    bus.fire(ThemeChangedNotice{createThemeState(theme)});
    if (!self)
        co_return;
    m_busy = false;
    Q_EMIT changed();
}

void ThemeSettingsController::choosePrimaryColor(const QVariant &colour)
{
    bool ok = false;
    const double value = colour.toDouble(&ok);
    if (!colour.isValid() || colour.isNull() || !ok)
        return;
    ThemeSettings &theme = m_settings.theme;
    // Negative means "Default" and is tested first, since converting a negative double to an
    // unsigned integer is undefined. A value such as 4280391411 (0xFF2196F3) is found in the
    // palette and stored; a colour outside it returns without saving.
    if (value < 0)
        theme.primaryColor.reset();
    else if (paletteColours().contains(quint32(value)))
        theme.primaryColor = qint64(quint32(value));
    else
        return;
    m_settings.saveThemeSettings();
    m_bus.fire(ThemeChangedNotice{createThemeState(theme)});
    Q_EMIT changed();
}

void ThemeSettingsController::chooseCoverStyle(const QVariant &style)
{
    bool ok = false;
    const int value = style.toInt(&ok);
    // Accepts the two values listed by coverStyles().
    if (!style.isValid() || style.isNull() || !ok || value < 0 || value > 1)
        return;
    m_settings.theme.albumCoverStyle = AlbumCoverStyle(value);
    m_settings.saveThemeSettings();
    Q_EMIT changed();
    m_bus.fire(AppearanceChangedEvent{});
}

// Stored and announced to this page's bindings, without an event on the bus.
void ThemeSettingsController::setShowSettingIcon(bool on)
{
    m_settings.theme.showSettingIcon.setValue(on);
    m_settings.saveThemeSettings();
    Q_EMIT changed();
}

void ThemeSettingsController::setPowerSaveMode(bool on)
{
    m_settings.theme.powerSaveMode = on;
    m_settings.saveThemeSettings();
    Q_EMIT changed();
    // Sent after saving, so listeners that read the settings find the new value.
    m_bus.fire(AppearanceChangedEvent{});
}
