#pragma once

#include "core/util/qt_timer.h"
#include "service/model/enums.h"

#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class AppEventBus;
class AppSettings;

// The theme page: theme type, primary colour, cover style, settings icons and battery save.
// Every choice is stored at once; the saved theme settings recolour every open page.
class ThemeSettingsController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int themeType READ themeType NOTIFY changed)
    // {value, label}: the four theme types by position.
    Q_PROPERTY(QVariantList themeTypes READ themeTypes CONSTANT)
    // The stored colour when it is one of the palette's, else -1 ("Default").
    Q_PROPERTY(double primaryColor READ primaryColor NOTIFY changed)
    // {value, label, color}: "Default" (-1) and the eleven colours.
    Q_PROPERTY(QVariantList primaryColors READ primaryColors CONSTANT)
    Q_PROPERTY(int coverStyle READ coverStyle NOTIFY changed)
    Q_PROPERTY(QVariantList coverStyles READ coverStyles CONSTANT)
    Q_PROPERTY(bool showSettingIcon READ showSettingIcon NOTIFY changed)
    Q_PROPERTY(bool powerSaveMode READ powerSaveMode NOTIFY changed)
    // The custom background belongs to the default theme only.
    Q_PROPERTY(bool customBackgroundShown READ customBackgroundShown NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)

public:
    // The palette, in menu order.
    static const QList<quint32> &paletteColours();

    explicit ThemeSettingsController(QObject *parent = nullptr);
    // Tests: the timers that limit how long the background's palette may take.
    explicit ThemeSettingsController(TimerFactory paletteTimers, QObject *parent = nullptr);

    int themeType() const;
    static QVariantList themeTypes();
    double primaryColor() const;
    static QVariantList primaryColors();
    int coverStyle() const;
    static QVariantList coverStyles();
    bool showSettingIcon() const;
    bool powerSaveMode() const;
    bool customBackgroundShown() const;
    bool busy() const { return m_busy; }

    // A choice of the menus; an invalid value (the pop-up closed without a pick) changes nothing.
    Q_INVOKABLE void chooseThemeType(const QVariant &type);
    Q_INVOKABLE void choosePrimaryColor(const QVariant &colour);
    Q_INVOKABLE void chooseCoverStyle(const QVariant &style);
    Q_INVOKABLE void setShowSettingIcon(bool on);
    Q_INVOKABLE void setPowerSaveMode(bool on);

    // Stores the type; the default theme takes its primary colour from the background's
    // palette (kept as it was when the palette cannot be made within 15 s). Then saves and
    // recolours.
    QCoro::Task<void> setThemeType(ThemeType type);

Q_SIGNALS:
    void changed();

private:
    AppEventBus &m_bus;
    AppSettings &m_settings;
    TimerFactory m_paletteTimers;
    bool m_busy = false;
};
