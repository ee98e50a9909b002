#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The small rules of the common controls, for their QML to bind to.
namespace ControlMath {
enum class VolumeIcon { muted, quiet, loud };
VolumeIcon volumeIcon(double value, bool muted);
// The volume bar's step (0 to 100): the value times 100, whole, kept in range; 0 while muted.
int volumeStep(double value, bool muted);
// The colour of page dot `index` when the pager stands at `position` (a fractional page).
QColor pageDotColor(double position, int index, const QColor &inactive, const QColor &active);
// 0 fully expanded to 1 fully collapsed, for a scroll offset.
double collapseProgress(double offset, double minHeight, double maxHeight);
// The colour with its HSL lightness raised by 0.1 (at most 1).
QColor lighterShade(const QColor &colour);
// Black on light colours (luminance above 0.5), white on dark ones.
QColor labelColorOn(const QColor &background);
} // namespace ControlMath

class ControlMathSingleton : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ControlMath)
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE QString volumeIcon(double value, bool muted) const;
    Q_INVOKABLE int volumeStep(double value, bool muted) const
    {
        return ControlMath::volumeStep(value, muted);
    }
    Q_INVOKABLE QColor pageDotColor(
        double position, int index, const QColor &inactive, const QColor &active) const
    {
        return ControlMath::pageDotColor(position, index, inactive, active);
    }
    Q_INVOKABLE double collapseProgress(double offset, double minHeight, double maxHeight) const
    {
        return ControlMath::collapseProgress(offset, minHeight, maxHeight);
    }
    Q_INVOKABLE QColor lighterShade(const QColor &colour) const
    {
        return ControlMath::lighterShade(colour);
    }
    Q_INVOKABLE QColor labelColorOn(const QColor &background) const
    {
        return ControlMath::labelColorOn(background);
    }
};
