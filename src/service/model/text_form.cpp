/*
 * Writes real numbers and dates for the text forms of records, with fixed words for values that
 * have no digits to show.
 */
#include "service/model/text_form.h"

#include <QLocale>

#include <cmath>

namespace TextForm {

QString of(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // The shortest form of 3.0 is "3" and gets ".0" added; "1e+20" has an exponent and stays as it
    // is.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

QString of(const QDateTime &value)
{
    if (!value.isValid())
        return QStringLiteral("null");
    return value.toString(Qt::ISODateWithMs);
}

} // namespace TextForm
