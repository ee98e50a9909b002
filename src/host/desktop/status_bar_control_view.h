#pragma once

#include "marquee_view.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

// Where one control button stands in the strip.
struct ControlButtonSlot
{
    QString name;
    double x = 0;
    bool operator==(const ControlButtonSlot &) const = default;
};

// The content of the status item: the scrolling lyric line with the app button at its right
// end; while the pointer is over it, the lyric line gives way to the play buttons the app asked
// for. The drawing is QML (LyricStrip.qml); the frames and the button list live here.
class StatusBarControlView : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the status-bar controller")
    Q_PROPERTY(double width READ width NOTIFY frameChanged)
    Q_PROPERTY(double buttonWidth READ buttonWidth CONSTANT)
    Q_PROPERTY(double buttonHeight READ buttonHeight CONSTANT)
    Q_PROPERTY(double appButtonX READ appButtonX NOTIFY frameChanged)
    Q_PROPERTY(MarqueeView *lyricView READ lyricView CONSTANT)
    Q_PROPERTY(bool lyriceViewVisible READ lyriceViewVisible NOTIFY buttonsChanged)
    Q_PROPERTY(QVariantList buttonSlots READ buttonSlotList NOTIFY buttonsChanged)
    Q_PROPERTY(QStringList displayedButtons READ displayedButtons NOTIFY buttonsChanged)

public:
    // The Linux panel thickness the strip takes as the status bar's.
    static constexpr double barThickness = 22.0;
    static constexpr double gap = 4.0;

    explicit StatusBarControlView(double width, QObject *parent = nullptr);
    StatusBarControlView(
        double width, std::unique_ptr<MarqueeView> lyricView, QObject *parent = nullptr);
    ~StatusBarControlView() override;

    // The buttons from left to right in list order, 4 points apart, the last one ending 4
    // points left of the app button. A name listed twice stands at its later slot; an unknown
    // name leaves its slot empty (and prints "no button added.").
    static QList<ControlButtonSlot> layoutControlButtons(
        const QStringList &names, double width, double buttonWidth);
    static bool isButtonName(const QString &name);

    double width() const { return m_width; }
    // The frames follow the new width: app button at the right end, lyric line beside it.
    void setFrameWidth(double width);
    double buttonWidth() const { return barThickness + 4; }
    double buttonHeight() const { return barThickness; }
    double appButtonX() const { return m_width - buttonWidth(); }
    MarqueeView *lyricView() const { return m_lyricView.get(); }

    const QStringList &displayedButtons() const { return m_displayedButtons; }
    // The new list shows at once while the buttons are shown, else at the next hover.
    void setDisplayedButtons(const QStringList &buttons);
    bool lyriceViewVisible() const { return m_lyricVisible; }
    const QList<ControlButtonSlot> &buttonSlots() const { return m_slots; }
    QVariantList buttonSlotList() const;

    void showControlButtons();
    void removeControlButtons();

    // The pointer entered or left the strip.
    Q_INVOKABLE void mouseEntered();
    Q_INVOKABLE void mouseExited();
    // A button of the strip was clicked (by its name).
    Q_INVOKABLE void press(const QString &name);
    Q_INVOKABLE void pressAppButton();

    std::function<void(const QString &type)> onControled;
    std::function<void()> toggleAppWindow;

Q_SIGNALS:
    void frameChanged();
    void buttonsChanged();

private:
    std::unique_ptr<MarqueeView> m_lyricView;
    double m_width = 0;
    QStringList m_displayedButtons;
    QList<ControlButtonSlot> m_slots;
    bool m_lyricVisible = true;
};
