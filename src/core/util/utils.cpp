/*
 * Hashes texts and files, formats and parses dates, sizes and integers, orders local addresses and
 * opens links. The functions share no state beyond compiled patterns, except that pinLocalTimeZone
 * sets TZ for the whole process. Date parsing has two routes, fixed positions in commonIsoForm and
 * a pattern in parseLocalDateTime; both fill an IsoFields, and dateTimeOf alone checks the ranges
 * and applies the zone. Text that cannot be parsed gives none, while a value outside a formatter's
 * range throws std::range_error.
 */
#include "core/util/utils.h"

#include "core/log/app_logger.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QFile>
#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUrl>

#include <cmath>
#include <stdexcept>

QString md5Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

QString md5Hex(const QString &text)
{
    return md5Hex(text.toUtf8());
}

// Holds the whole file in memory while hashing. An empty file gives the digest of zero bytes, so
// an empty result means that the file could not be opened.
QString md5HexOfFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return md5Hex(file.readAll());
}

QString randomString(int length)
{
    static constexpr char alphabet[]
        = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString out;
    // A negative length reserves nothing and skips the loop, which gives an empty text.
    out.reserve(std::max(length, 0));
    // The bound is exclusive: indexes run from 0 to 61, the 26 + 26 + 10 characters, and never
    // reach the array's terminating zero.
    for (int i = 0; i < length; ++i)
        out += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(62)]);
    return out;
}

namespace {

// Fills one field of the pattern. The long token contains the short one, so the first check covers
// both, and the long form must be tried first: replacing "M" in "MM" would write the month twice.
// With month 3, "MM" gives "03" and "M" gives "3".
void replaceField(
    QString &pattern, const QString &shortToken, const QString &longToken, int value, int longWidth)
{
    if (!pattern.contains(shortToken))
        return;
    if (pattern.contains(longToken))
        pattern.replace(
            longToken, QString::number(value).rightJustified(longWidth, QLatin1Char('0')));
    else
        pattern.replace(shortToken, QString::number(value));
}

} // namespace

// Replaces one field after another in the same text. Only digits are inserted, so a later step
// cannot mistake an earlier value for a token. Any M, d, H, m, s or S in the pattern counts as a
// token, so its literal text must do without these letters.
QString formatDate(const QDateTime &time, const QString &pattern)
{
    QString out = pattern;
    const QDate date = time.date();
    const QTime clock = time.time();
    if (out.contains(QLatin1String("yy"))) {
        const QString year = QString::number(date.year());
        if (out.contains(QLatin1String("yyyy"))) {
            out.replace(QLatin1String("yyyy"), year);
        } else {
            // right(2) needs two digits to cut from: 2023 gives "23", while year 7 throws.
            if (year.size() < 2)
                throw std::range_error("year has fewer than two digits");
            out.replace(QLatin1String("yy"), year.right(2));
        }
    }
    replaceField(out, QStringLiteral("M"), QStringLiteral("MM"), date.month(), 2);
    replaceField(out, QStringLiteral("d"), QStringLiteral("dd"), date.day(), 2);
    replaceField(out, QStringLiteral("H"), QStringLiteral("HH"), clock.hour(), 2);
    replaceField(out, QStringLiteral("m"), QStringLiteral("mm"), clock.minute(), 2);
    replaceField(out, QStringLiteral("s"), QStringLiteral("ss"), clock.second(), 2);
    replaceField(out, QStringLiteral("S"), QStringLiteral("SSS"), clock.msec(), 3);
    return out;
}

QString formatDateTime(const QDateTime &time, const QString &pattern)
{
    return formatDate(time, pattern);
}

QDateTime utcFromMilliseconds(qint64 ms)
{
    // The limit itself is accepted on both sides; only values beyond it throw.
    constexpr qint64 limit = 8'640'000'000'000'000LL;
    if (ms > limit || ms < -limit)
        throw std::range_error("milliseconds out of range");
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
}

namespace {

// The fields of an ISO 8601 text; `zone` is none when the text names no zone.
struct IsoFields
{
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int msec = 0;
    // Seconds ahead of UTC, negative for zones behind it; "+05:30" is 19800.
    std::optional<int> zoneOffsetSeconds;
};

// The shared last step of both parsing routes. The parsers check only the form, so a 30 February
// or an hour of 24 is turned into none here.
std::optional<QDateTime> dateTimeOf(const IsoFields &f)
{
    const QDate date(f.year, f.month, f.day);
    if (!date.isValid())
        return std::nullopt;
    const QTime clock(f.hour, f.minute, f.second, f.msec);
    if (!clock.isValid())
        return std::nullopt;
    if (!f.zoneOffsetSeconds)
        return QDateTime(date, clock, Qt::LocalTime);
    // The fields are first taken as UTC, then the offset is subtracted: 12:00 at +08:00 loses
    // 28800 seconds and becomes 04:00 UTC, which is then converted to local time.
    const QDateTime utc = QDateTime(date, clock, QTimeZone::utc()).addSecs(-*f.zoneOffsetSeconds);
    return utc.toLocalTime();
}

// The value of `count` ASCII digits at `at`, or -1.
int digitsAt(QStringView text, qsizetype at, qsizetype count)
{
    // Checked before any character is read, so callers may ask for positions past the end. The -1
    // cannot be confused with a value, since digits alone never give a negative number.
    if (at + count > text.size())
        return -1;
    int value = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The form servers send ("2023-01-01T12:00:00.123Z", an offset or no zone), read without a
// pattern: a library of songs has a few of them per song. None for any other form.
std::optional<IsoFields> commonIsoForm(QStringView text)
{
    IsoFields f;
    f.year = digitsAt(text, 0, 4);
    f.month = digitsAt(text, 5, 2);
    f.day = digitsAt(text, 8, 2);
    f.hour = digitsAt(text, 11, 2);
    f.minute = digitsAt(text, 14, 2);
    f.second = digitsAt(text, 17, 2);
    // The digit checks come first for a reason: seconds found at 17 and 18 prove that the text has
    // at least 19 characters, so the separator positions after them can be read without another
    // length check.
    if (f.year < 0 || f.month < 0 || f.day < 0 || f.hour < 0 || f.minute < 0 || f.second < 0
        || text[4] != u'-' || text[7] != u'-' || (text[10] != u'T' && text[10] != u' ')
        || text[13] != u':' || text[16] != u':')
        return std::nullopt;
    qsizetype at = 19;
    if (at < text.size() && (text[at] == u'.' || text[at] == u',')) {
        // At least one digit must follow the separator. All digits are passed over but only three
        // are used, cut rather than rounded: ".1239" is 123 ms.
        const qsizetype start = ++at;
        while (at < text.size() && text[at] >= u'0' && text[at] <= u'9')
            ++at;
        if (at == start)
            return std::nullopt;
        // The first three digits, padded: ".5" is 500 ms.
        for (qsizetype i = start; i < start + 3; ++i)
            f.msec = f.msec * 10 + (i < at ? text[i].unicode() - u'0' : 0);
    }
    if (at == text.size())
        return f;
    if ((text[at] == u'Z' || text[at] == u'z') && at + 1 == text.size()) {
        f.zoneOffsetSeconds = 0;
        return f;
    }
    if (text[at] != u'+' && text[at] != u'-')
        return std::nullopt;
    const int sign = text[at] == u'-' ? -1 : 1;
    const int hours = digitsAt(text, at + 1, 2);
    qsizetype next = at + 3;
    int minutes = 0;
    if (hours < 0)
        return std::nullopt;
    // The minutes may be missing ("+08") or follow with or without a colon ("+0530", "+05:30").
    // Whatever comes must end the text exactly, otherwise the form is refused.
    if (next < text.size()) {
        if (text[next] == u':')
            ++next;
        minutes = digitsAt(text, next, 2);
        if (minutes < 0 || next + 2 != text.size())
            return std::nullopt;
    }
    f.zoneOffsetSeconds = sign * (hours * 3600 + minutes * 60);
    return f;
}

} // namespace

std::optional<QDateTime> parseLocalDateTime(const QString &text)
{
    // Once the common form matches, its answer is final: a month of 13 gives none here and is not
    // tried against the pattern.
    if (const std::optional<IsoFields> common = commonIsoForm(text))
        return dateTimeOf(*common);
    // Takes the rarer forms: a date alone, compact digits, an hour without minutes, surrounding
    // blanks. Groups that did not take part are captured as empty texts, which toInt reads as 0,
    // so a date alone means midnight.
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*([+-]?\d{4,6})-?(\d{2})-?(\d{2})(?:[T ](\d{2})(?::?(\d{2})(?::?(\d{2})(?:[.,](\d+))?)?)?)?\s*(Z|z|[+-]\d{2}(?::?\d{2})?)?\s*$)"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    IsoFields f;
    f.year = m.captured(1).toInt();
    f.month = m.captured(2).toInt();
    f.day = m.captured(3).toInt();
    // Padding before the cut gives milliseconds for any number of digits: "5" becomes "500", and
    // "1234567" becomes "123".
    if (!m.captured(7).isEmpty())
        f.msec = QString(m.captured(7) + QStringLiteral("00")).left(3).toInt();
    f.hour = m.captured(4).toInt();
    f.minute = m.captured(5).toInt();
    f.second = m.captured(6).toInt();
    const QString zone = m.captured(8);
    if (!zone.isEmpty()) {
        int offsetSeconds = 0;
        if (zone != QLatin1String("Z") && zone != QLatin1String("z")) {
            // Without its sign and colon, "-05:30" is "0530": 5 hours and 30 minutes, so -19800
            // seconds. Two digits alone leave the minutes at 0.
            QString digits = zone.mid(1);
            digits.remove(QLatin1Char(':'));
            const int hours = digits.left(2).toInt();
            const int minutes = digits.size() >= 4 ? digits.mid(2, 2).toInt() : 0;
            offsetSeconds
                = (hours * 3600 + minutes * 60) * (zone.startsWith(QLatin1Char('-')) ? -1 : 1);
        }
        f.zoneOffsetSeconds = offsetSeconds;
    }
    return dateTimeOf(f);
}

void pinLocalTimeZone()
{
    // A TZ that is set, even to an empty text, is left as it is.
    if (qEnvironmentVariableIsSet("TZ"))
        return;
    // The form with a colon names a zone file; a missing file reads as UTC, as an unset TZ does.
    qputenv("TZ", ":/etc/localtime");
}

QString formatFileSize(double bytes, int decimals)
{
    if (bytes < 1)
        return QStringLiteral("0 B");
    static const char *const units[] = {" B", " KB", " MB", " GB", " TB"};
    // Counted in whole steps: floor(ln(x)/ln(1000)) by floating point lands one step low
    // exactly at 1e9 and 1e12.
    int e = 0;
    double scaled = bytes;
    while (scaled >= 1000.0) {
        scaled /= 1000.0;
        ++e;
    }
    // Also keeps `e` inside the five entries of `units`.
    if (e > 4)
        throw std::range_error("file size of 1000 TB or more");
    // Divides the original value once instead of printing `scaled`, which may carry the rounding
    // of several divisions. 1500 bytes with one decimal give "1.5 KB".
    return QString::number(bytes / std::pow(1000.0, e), 'f', decimals) + QLatin1String(units[e]);
}

QString formatCount(qint64 count)
{
    if (count < 1000)
        return QString::number(count);
    // The unit is chosen before rounding, so 999999 is 999.999 thousands and prints as "1000.0k".
    // Negative counts already left as plain digits above.
    if (count <= 999'999)
        return QString::number(double(count) / 1000.0, 'f', 1) + QLatin1Char('k');
    return QString::number(double(count) / 1'000'000.0, 'f', 1) + QLatin1Char('m');
}

std::optional<qint64> wholeNumberOf(double value)
{
    constexpr double limit = 9007199254740992.0; // 2^53
    // The range must be checked before the cast, because converting a double that does not fit
    // qint64 is undefined behaviour. The cut goes toward zero: -2.7 gives -2.
    if (!std::isfinite(value) || value > limit || value < -limit)
        return std::nullopt;
    return qint64(std::trunc(value));
}

std::optional<qint64> tryParseIntOrNull(const QString &text)
{
    if (text.isNull())
        return std::nullopt;
    // Plain digits, the form of nearly every number an answer holds, without the pattern; 18
    // digits at most always fit.
    if (!text.isEmpty() && text.size() <= 18) {
        qint64 value = 0;
        bool digits = true;
        for (const QChar c : text) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
                digits = false;
                break;
            }
            value = value * 10 + (c.unicode() - u'0');
        }
        if (digits)
            return value;
    }
    // Reached by signs, blanks, 19 digits or more, and texts that are no number. The pattern puts
    // no bound on the length, so toLongLong's `ok` is what turns an overflow into none.
    static const QRegularExpression re(QStringLiteral(R"(^\s*([+-]?\d+)\s*$)"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = m.captured(1).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<qint64> tryParseIntOrNull(const std::optional<QString> &text)
{
    return text ? tryParseIntOrNull(*text) : std::nullopt;
}

bool isNullOrEmpty(const QString &text)
{
    return text.trimmed().isEmpty();
}

bool isNullOrEmpty(const std::optional<QString> &text)
{
    return !text || isNullOrEmpty(*text);
}

QString joinWithDash(const QString &first, const QString &second)
{
    if (!isNullOrEmpty(first) && !isNullOrEmpty(second))
        return first + QStringLiteral(" - ") + second;
    // At least one side is blank here, so no dash is left hanging: "A" and "" give "A".
    return first + second;
}

// Four passes over the same inputs, each adding one rank. The Wi-Fi address may be in `addresses`
// too; `add` skips repeats, so it keeps its first, higher place. If it ends in ".1" it still leads
// the others that do.
QStringList preferredLocalAddresses(
    const std::optional<QString> &wifiAddress, const QStringList &addresses)
{
    QStringList out;
    const auto add = [&out](const QString &a) {
        if (!a.isEmpty() && !out.contains(a))
            out << a;
    };
    const auto endsInOne = [](const QString &a) { return a.endsWith(QLatin1String(".1")); };
    if (wifiAddress && !endsInOne(*wifiAddress))
        add(*wifiAddress);
    for (const QString &a : addresses)
        if (!endsInOne(a))
            add(a);
    if (wifiAddress && endsInOne(*wifiAddress))
        add(*wifiAddress);
    for (const QString &a : addresses)
        if (endsInOne(a))
            add(a);
    return out;
}

void CommonUtil::openLink(const QString &link)
{
    QString mended = link;
    const int colon = mended.indexOf(QLatin1String("%3A"));
    if (colon >= 0)
        mended.replace(colon, 3, QStringLiteral(":"));
    // Searched only after the colon is mended, since that replacement shortens the text and would
    // shift a position found earlier.
    const int hash = mended.indexOf(QLatin1String("%23"));
    if (hash >= 0)
        mended.replace(hash, 3, QStringLiteral("#"));
    logInfo(QStringLiteral("CommonUtil"), QStringLiteral("跳转链接：") + mended);
    const QUrl url(mended);
    // An invalid link is never handed to the system; the log then gives the parse error, and "no
    // handler" when opening failed.
    if (!url.isValid() || !QDesktopServices::openUrl(url))
        logError(QStringLiteral("CommonUtil"),
            QStringLiteral("链接跳转失败：")
                + (url.isValid() ? QStringLiteral("no handler") : url.errorString()));
}

QStringList CommonUtil::networkInfo()
{
    std::optional<QString> wifi;
    QStringList all;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces) {
        if (!(iface.flags() & QNetworkInterface::IsUp))
            continue;
        for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            all << ip.toString();
            // The first IPv4 address of a Wi-Fi interface that is up wins; later ones are ordinary
            // entries of `all`. Loopback is not filtered out, but its usual address ends in ".1"
            // and so ranks among the last.
            if (!wifi && iface.type() == QNetworkInterface::Wifi)
                wifi = ip.toString();
        }
    }
    const QStringList result = preferredLocalAddresses(wifi, all);
    logInfo(QStringLiteral("CommonUtil"),
        QStringLiteral("Network state: [") + result.join(QStringLiteral(", ")) + QLatin1Char(']'));
    return result;
}
