/*
 * Writes decade ranges and list filters as text and hands out a filter's value by kind. The
 * accessors share one helper that asks which alternative the variant holds and does not consult
 * the filter's type, so asking for another kind gives none instead of throwing.
 */
#include "service/model/list_filter.h"

#include "service/model/text_form.h"

QString DecadeRange::toString() const
{
    return QString::number(min) % u'-' % QString::number(max);
}

QString ListFilter::toString() const
{
    const QString valueText = std::visit(
        [](const auto &v) -> QString {
            using V = std::decay_t<decltype(v)>;
            // TextForm has no overload for these two alternatives, so they must be taken out
            // before the last branch or it would not compile.
            if constexpr (std::is_same_v<V, std::monostate>)
                return QStringLiteral("null");
            else if constexpr (std::is_same_v<V, DecadeRange>)
                return v.toString();
            else
                return TextForm::of(v);
        },
        value);
    return u"ListFilter{type: " % enumText(type) % u", value: " % valueText % u"}";
}

template <typename T> static std::optional<T> alternative(const ListFilterValue &value)
{
    if (const T *v = std::get_if<T>(&value))
        return *v;
    return std::nullopt;
}

std::optional<QString> ListFilter::text() const
{
    return alternative<QString>(value);
}
std::optional<qint64> ListFilter::integer() const
{
    return alternative<qint64>(value);
}
std::optional<DecadeRange> ListFilter::decade() const
{
    return alternative<DecadeRange>(value);
}
std::optional<AlbumType> ListFilter::albumType() const
{
    return alternative<AlbumType>(value);
}
