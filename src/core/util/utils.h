#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// Digests and random text.

// MD5 of the text's UTF-8 bytes, 32 lower-case hex digits.
QString md5Hex(const QString &text);
QString md5Hex(const QByteArray &bytes);
// MD5 of a whole file's content; an empty text when the file cannot be read.
QString md5HexOfFile(const QString &path);
// `length` characters drawn uniformly from A-Z, a-z, 0-9 by the secure generator: the texts
// end up as salts and device ids, so a predictable generator is not good enough.
QString randomString(int length);

// Dates and durations.

// Writes the fields of `time` into `pattern` by plain text replacement of the tokens
// yyyy/yy, M/MM, d/dd, H/HH, m/mm, s/ss and S/SSS (SSS gives three digits: 7 ms is "007").
QString formatDate(
    const QDateTime &time, const QString &pattern = QStringLiteral("yyyy-MM-dd HH:mm:ss"));
QString formatDateTime(const QDateTime &time, const QString &pattern);
// The UTC date-time `ms` milliseconds after the epoch; throws std::range_error beyond
// ±8.64e15 ms.
QDateTime utcFromMilliseconds(qint64 ms);
// ISO 8601 date, optional time with fraction, optional "Z" or offset. A text with a zone is
// converted to local time; one without is read as local. Anything else gives none.
std::optional<QDateTime> parseLocalDateTime(const QString &text);
// Names the system's local time zone file in TZ when TZ is unset, before any thread starts:
// without it the C library looks at /etc/localtime again at every local-time conversion (a
// file system call per date of every song a sync reads). A change of the system's zone is
// then seen at the next start.
void pinLocalTimeZone();

// Numbers.

// "0 B" below one byte, else the value in steps of 1000 with `decimals` digits and the unit
// B/KB/MB/GB/TB. Throws std::range_error from 1000 TB on.
QString formatFileSize(double bytes, int decimals = 0);
// 999, 1.5k, 1000.0k, 2.5m.
QString formatCount(qint64 count);
// The integer the text spells (decimal, surrounding blanks, optional sign), else none.
std::optional<qint64> tryParseIntOrNull(const QString &text);
std::optional<qint64> tryParseIntOrNull(const std::optional<QString> &text);
// A number of an answer (a JSON number) as an integer, the fraction cut; none when it is not
// finite or lies beyond 2^53, where a double no longer counts in ones and a conversion could
// overflow.
std::optional<qint64> wholeNumberOf(double value);

// Texts.

// True for a null text or one that is empty after trimming.
bool isNullOrEmpty(const QString &text);
bool isNullOrEmpty(const std::optional<QString> &text);
// "first - second" when both are non-empty (isNullOrEmpty), else the two joined unchanged.
QString joinWithDash(const QString &first, const QString &second);

// Local IPv4 addresses: the Wi-Fi address first unless it ends in ".1", then the addresses
// not ending in ".1", then those that do; no duplicates.
QStringList preferredLocalAddresses(
    const std::optional<QString> &wifiAddress, const QStringList &addresses);

namespace CommonUtil {
// Opens a link in the application the system chooses, after mending the first "%3A" and the
// first "%23". Failures are logged, never shown.
void openLink(const QString &link);
// The local IPv4 addresses of this machine for the device-transfer receiver.
QStringList networkInfo();
} // namespace CommonUtil
