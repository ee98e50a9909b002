/*
 * Converts between record values and the forms the table columns hold, keeping no state between
 * calls. The writers turn a missing value into a null QVariant, and the list and date writers
 * build plain text that unwrapList and parseDateOrNull take apart again. The column readers
 * compare the type the QVariant already has instead of converting it, so a number found in a text
 * column ends in typeError rather than being read as its digits.
 */
#include "store/tables/row_columns.h"

#include "core/util/utils.h"

QVariant textOrNull(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant();
}

QVariant intOrNull(const std::optional<qint64> &value)
{
    return value ? QVariant(qlonglong(*value)) : QVariant();
}

namespace {

// Names the column and the type found, not the value itself, so the contents of a row stay out of
// the error text.
[[noreturn]] void typeError(const QString &column, const QVariant &value)
{
    throw DatabaseError(
        QStringLiteral("column %1: unexpected value %2")
            .arg(column,
                value.isNull() ? QStringLiteral("null") : QString::fromLatin1(value.typeName())));
}

} // namespace

QString wrapList(const QStringList &items)
{
    return QLatin1Char('/') + items.join(QLatin1Char('/')) + QLatin1Char('/');
}

QVariant wrapListOrNull(const QStringList &items)
{
    return items.isEmpty() ? QVariant() : QVariant(wrapList(items));
}

QStringList unwrapList(const QVariant &value)
{
    if (value.isNull())
        return {};
    QString text = value.toString();
    // /A/B/ has five characters: mid(1, 3) leaves A/B, which splits into A and B. Text shorter
    // than two characters is split as it stands.
    if (text.size() >= 2)
        text = text.mid(1, text.size() - 2);
    return text.split(QLatin1Char('/'));
}

QString toDateText(const QDateTime &time)
{
    const bool utc = time.timeSpec() == Qt::UTC;
    const QDateTime t = utc ? time : time.toLocalTime();
    const QDate d = t.date();
    const QTime clock = t.time();
    // Written digit by digit: a sync writes a few dates per song.
    char16_t text[32];
    // The buffer holds the longest form: a sign and 6 year digits, 6 characters for month and day,
    // the T, 8 for the clock, 4 for the milliseconds and the Z make 27 of 32.
    qsizetype at = 0;
    // Fills a field of fixed width from its right end, so short values get leading zeros:
    // digits(7, 2) writes 7, then 0 before it, and moves `at` on by 2.
    auto digits = [&](int value, int width) {
        for (int i = width - 1; i >= 0; --i) {
            text[at + i] = char16_t(u'0' + value % 10);
            value /= 10;
        }
        at += width;
    };
    const int year = d.year();
    // Outside four digits the year takes a sign and six digits: 12024 becomes +012024.
    if (year < -9999 || year > 9999) {
        text[at++] = year < 0 ? u'-' : u'+';
        digits(qAbs(year), 6);
    } else {
        if (year < 0)
            text[at++] = u'-';
        digits(qAbs(year), 4);
    }
    text[at++] = u'-';
    digits(d.month(), 2);
    text[at++] = u'-';
    digits(d.day(), 2);
    text[at++] = u'T';
    digits(clock.hour(), 2);
    text[at++] = u':';
    digits(clock.minute(), 2);
    text[at++] = u':';
    digits(clock.second(), 2);
    text[at++] = u'.';
    digits(clock.msec(), 3);
    if (utc)
        text[at++] = u'Z';
    // The length is passed because the buffer has no terminating zero; QString copies the
    // characters, so the local array may go.
    return QString(reinterpret_cast<const QChar *>(text), at);
}

QVariant dateOrNull(const std::optional<QDateTime> &time)
{
    // An invalid time is stored as null too, so toDateText gets only valid ones from here.
    return time && time->isValid() ? QVariant(toDateText(*time)) : QVariant();
}

std::optional<QDateTime> parseDateOrNull(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    const QString text = value.toString();
    if (text.isEmpty())
        return std::nullopt;
    return parseLocalDateTime(text);
}

QString padDigitRuns(const QString &text)
{
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        // isDigit also accepts the digits of other scripts; the bound of 128 limits the padding to
        // 0 to 9.
        if (text.at(i).isDigit() && text.at(i).unicode() < 128) {
            qsizetype j = i;
            while (j < text.size() && text.at(j).isDigit() && text.at(j).unicode() < 128)
                ++j;
            const QString run = text.mid(i, j - i);
            // Equal width makes text order follow number order: 2 and 10 become 0000000002 and
            // 0000000010. A run of ten or more digits is kept whole, never cut.
            out += run.size() >= 10 ? run : QString(10 - run.size(), QLatin1Char('0')) + run;
            i = j;
        } else {
            out += text.at(i++);
        }
    }
    return out;
}

QString requiredText(const SqlRow &row, const QString &column)
{
    const QVariant v = row.value(column);
    if (v.isNull() || v.typeId() != QMetaType::QString)
        typeError(column, v);
    return v.toString();
}

qint64 requiredInt(const SqlRow &row, const QString &column)
{
    const QVariant v = row.value(column);
    if (v.isNull() || v.typeId() != QMetaType::LongLong)
        typeError(column, v);
    return v.toLongLong();
}

std::optional<QString> optionalText(const SqlRow &row, const QString &column)
{
    const QVariant v = row.value(column);
    if (v.isNull())
        return std::nullopt;
    if (v.typeId() != QMetaType::QString)
        typeError(column, v);
    return v.toString();
}

std::optional<qint64> optionalInt(const SqlRow &row, const QString &column)
{
    const QVariant v = row.value(column);
    if (v.isNull())
        return std::nullopt;
    if (v.typeId() != QMetaType::LongLong)
        typeError(column, v);
    return v.toLongLong();
}

std::optional<double> optionalReal(const SqlRow &row, const QString &column)
{
    const QVariant v = row.value(column);
    if (v.isNull())
        return std::nullopt;
    // Integers pass as well as reals, so a stored 1 is read as 1.0.
    if (v.typeId() != QMetaType::Double && v.typeId() != QMetaType::LongLong)
        typeError(column, v);
    return v.toDouble();
}

bool readFlag(const SqlRow &row, const QString &column)
{
    // Unlike the other readers this one does not throw: null, text or a number other than 1 all
    // read as false.
    const QVariant v = row.value(column);
    return v.typeId() == QMetaType::LongLong && v.toLongLong() == 1;
}
