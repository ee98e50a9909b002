/*
 * Reads LRC text into times with their texts and rewrites it: into separate lyric and translation
 * texts, into one text with each translation on its own line, or with its time tags moved. The two
 * translation rewrites go through parseLrc, which gathers lines by time, then group, which decides
 * by the number of texts at a time; only a time with one text is searched for a translation inside
 * the line. Shifting works on the raw text instead, so what lies outside the replaced tags stays
 * as it was. Input without usable times comes back unchanged.
 */
#include "lyrics/lrc_text.h"

#include "service/model/structured_lyrics.h"
#include "service/settings/app_settings.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringBuilder>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

const QChar kOpenMark(0x3010); // 【
const QChar kCloseMark(0x3011); // 】

// A run of digits at `pos` read as a whole number; none when there is none or it overflows.
std::optional<qint64> digitsAt(QStringView s, qsizetype &pos)
{
    const qsizetype begin = pos;
    qint64 value = 0;
    bool overflow = false;
    // isDigit also accepts digits of other scripts, for which subtracting '0' would give a wrong
    // value, hence the ASCII limit. The loop runs on after an overflow, so `pos` ends behind the
    // whole run either way.
    while (pos < s.size() && s[pos].isDigit() && s[pos].unicode() < 128) {
        const int digit = s[pos].unicode() - '0';
        if (__builtin_mul_overflow(value, qint64(10), &value)
            || __builtin_add_overflow(value, qint64(digit), &value))
            overflow = true;
        ++pos;
    }
    if (pos == begin || overflow)
        return std::nullopt;
    return value;
}

// The first three digits of a fraction as milliseconds: "5" 500, "34" 340, "034" 34.
qint64 fractionMs(QStringView digits)
{
    qint64 ms = 0;
    for (int i = 0; i < 3; ++i)
        ms = ms * 10 + (i < digits.size() ? digits[i].unicode() - '0' : 0);
    return ms;
}

// The fraction is required: [01:02.5] and [01:02:50] match, [01:02] does not and is therefore left
// alone by shiftLyricTimeTags.
const QRegularExpression &fractionTagPattern()
{
    static const QRegularExpression re(QStringLiteral(R"(\[(\d+):(\d+)[:.](\d+)\])"));
    return re;
}

// The translation grouping shared by the rewrites: for one time, the main texts and the
// translation, when the time's texts say which is which; a time with one text is left to the
// caller (`single` is set).
struct Grouped
{
    QStringList main;
    std::optional<QString> translation;
    bool single = false;
};

Grouped group(const LrcTime &entry)
{
    Grouped g;
    // Three or more texts cannot be told apart as lyric and translation, so all stay main texts.
    if (entry.texts.size() >= 3) {
        g.main = entry.texts;
    } else if (entry.texts.size() == 2) {
        g.main << entry.texts[0];
        // Title and credit lines at the very start keep both texts as lines.
        if (entry.time >= 1000)
            g.translation = entry.texts[1];
        else
            g.main << entry.texts[1];
    } else {
        g.single = true;
    }
    return g;
}

QList<LrcTime> sortedByTime(QList<LrcTime> times)
{
    std::stable_sort(times.begin(), times.end(),
        [](const LrcTime &a, const LrcTime &b) { return a.time < b.time; });
    return times;
}

// One way to split a line's words: the first `words` of them are the lyric, the rest the
// translation. The texts are made only for the split that wins.
struct Candidate
{
    qsizetype words = 0;
    qsizetype lyricSize = 0; // the length of the lyric text
    // Latin share of the lyric side minus that of the translation side, from -1 to 1; positive
    // means the Latin text comes first.
    double diffRatio = 0.0;
};

// Every split of `words` at once, in one pass over the words: the Latin-letter share of each
// side comes from running counts, as latinLetterRatio would count the joined texts.
QList<Candidate> splitCandidates(const QStringList &words)
{
    struct Counts
    {
        qsizetype letters = 0; // characters that are not white space
        qsizetype latin = 0;
    };
    QList<Counts> perWord;
    perWord.reserve(words.size());
    Counts total;
    for (const QString &word : words) {
        Counts c;
        for (const char32_t ch : word.toUcs4()) {
            if (QChar::isSpace(ch))
                continue;
            ++c.letters;
            if ((ch >= U'a' && ch <= U'z') || (ch >= U'A' && ch <= U'Z'))
                ++c.latin;
        }
        perWord << c;
        total.letters += c.letters;
        total.latin += c.latin;
    }
    const auto ratio = [](qsizetype latin, qsizetype letters) {
        return letters == 0 ? 0.0 : double(latin) / double(letters);
    };
    QList<Candidate> candidates;
    candidates.reserve(words.size());
    Counts before;
    qsizetype lyricSize = 0;
    for (qsizetype j = 0; j < words.size(); ++j) {
        // For "Hello 你好" the split at 0 scores 0 - 5/7, about -0.71, and the split at 1 scores 1 -
        // 0 = 1. The first candidate has an empty lyric side, so callers must check for that if it
        // wins.
        candidates << Candidate{j, lyricSize,
            ratio(before.latin, before.letters)
                - ratio(total.latin - before.latin, total.letters - before.letters)};
        before.letters += perWord[j].letters;
        before.latin += perWord[j].latin;
        // The extra 1 is the space that join puts back between words; the first word has none
        // before it.
        lyricSize += words[j].size() + (j > 0 ? 1 : 0);
    }
    return candidates;
}

} // namespace

// Gives the time in milliseconds, or -1 for anything that is not exactly one time tag, such as
// [ar:X], or that overflows. [01:02.5] is 60000 + 2000 + 500 = 62500. Seconds are not limited to
// 59, so [00:75] is 75000.
qint64 lrcTagTime(QStringView tag)
{
    if (tag.size() < 5 || tag.front() != u'[' || tag.back() != u']')
        return -1;
    qsizetype pos = 1;
    const std::optional<qint64> minutes = digitsAt(tag, pos);
    if (!minutes || pos >= tag.size() || tag[pos] != u':')
        return -1;
    ++pos;
    const std::optional<qint64> seconds = digitsAt(tag, pos);
    if (!seconds)
        return -1;
    qint64 fraction = 0;
    // The index is in range because the tag ends in ']', where digitsAt stops at the latest. A
    // second colon starts a fraction too: [1:2:3] is 1 minute, 2 seconds and 300 ms.
    if (tag[pos] == u'.' || tag[pos] == u':') {
        ++pos;
        const qsizetype begin = pos;
        while (pos < tag.size() && tag[pos].isDigit() && tag[pos].unicode() < 128)
            ++pos;
        if (pos == begin)
            return -1;
        fraction = fractionMs(tag.mid(begin, pos - begin));
    }
    if (pos != tag.size() - 1)
        return -1;
    qint64 total = 0;
    if (__builtin_mul_overflow(*minutes, qint64(60000), &total)
        || __builtin_add_overflow(total, fraction, &total))
        return -1;
    qint64 secondsMs = 0;
    if (__builtin_mul_overflow(*seconds, qint64(1000), &secondsMs)
        || __builtin_add_overflow(total, secondsMs, &total))
        return -1;
    return total;
}

ParsedLrc parseLrc(const QString &text)
{
    return parseLrc(text, AppSettings::instance().theme.ignoreEmptyLine);
}

// Collects the texts of equal times under one entry, in order of first appearance and not sorted.
// Lines that do not start with '[' are dropped; those whose first tag is no time are kept whole in
// untimedLines.
ParsedLrc parseLrc(const QString &text, bool ignoreEmptyLine)
{
    static const QRegularExpression wordMarks(QStringLiteral("<.*?>"));
    static const QRegularExpression bracketed(QStringLiteral(R"(\[.*?\])"));
    ParsedLrc parsed;
    // Maps a time to its position in timedTexts. The key is the parsed value, so [00:10.5] and
    // [00:10.50] share an entry.
    QHash<qint64, qsizetype> indexOfTime;
    const QStringList lines = text.split(u'\n');
    for (const QString &line : lines) {
        if (line.isEmpty() || line.front() != u'[')
            continue;
        const qsizetype close = line.indexOf(u']');
        const QStringView tag = close < 0 ? QStringView(line) : QStringView(line).left(close + 1);
        QString lineText = close < 0 ? QString() : line.mid(close + 1).trimmed();
        // This test comes before the time is read, so with ignoreEmptyLine a header like [ar:X]
        // with nothing behind it is skipped as well. Otherwise a single space stands for the blank
        // line.
        if (lineText.isEmpty()) {
            if (ignoreEmptyLine)
                continue;
            lineText = QStringLiteral(" ");
        }
        const qint64 time = lrcTagTime(tag);
        if (time < 0) {
            parsed.untimedLines << line;
            continue;
        }
        // Marks inside the text are cut out: "<00:01.00>Hel<00:01.50>lo" becomes "Hello". Only the
        // first tag sets the time; a further bracketed part is removed like the rest.
        lineText.remove(wordMarks);
        lineText.remove(bracketed);
        const auto found = indexOfTime.constFind(time);
        if (found == indexOfTime.constEnd()) {
            indexOfTime.insert(time, parsed.timedTexts.size());
            parsed.timedTexts << LrcTime{time, {lineText}};
        } else {
            parsed.timedTexts[*found].texts << lineText;
        }
    }
    return parsed;
}

// Returns the lyric and the translation as two LRC texts with matching time tags. Untimed lines go
// to the lyric alone, and a time without a translation has no line in the second text.
SplitLyrics splitLyricsTranslation(const QString &text)
{
    const ParsedLrc parsed = parseLrc(text);
    if (parsed.timedTexts.isEmpty())
        return {text, QString()};
    QList<LrcTime> mainTimes;
    QList<LrcTime> translationTimes;
    for (const LrcTime &entry : parsed.timedTexts) {
        Grouped g = group(entry);
        if (g.single) {
            const QString &only = entry.texts.first();
            const qsizetype open = only.indexOf(kOpenMark);
            const qsizetype close = only.indexOf(kCloseMark);
            // The closing mark must be the last character, so "Hello【你好】" gives "Hello" and "你好",
            // while a line that goes on after the mark stays whole.
            if (open >= 0 && close == only.size() - 1 && open < close) {
                g.main << only.left(open).trimmed();
                g.translation = only.mid(open + 1, close - open - 1);
            } else {
                g.main << only;
            }
        }
        mainTimes << LrcTime{entry.time, g.main};
        if (g.translation)
            translationTimes << LrcTime{entry.time, {*g.translation}};
    }
    QStringList mainLines = parsed.untimedLines;
    for (const LrcTime &entry : sortedByTime(mainTimes))
        for (const QString &t : entry.texts)
            mainLines << lrcTimeTag(entry.time) % t;
    QStringList translationLines;
    for (const LrcTime &entry : sortedByTime(translationTimes))
        translationLines << lrcTimeTag(entry.time) % entry.texts.first();
    return {mainLines.join(u'\n'), translationLines.join(u'\n')};
}

double latinLetterRatio(const QString &text)
{
    qsizetype length = 0;
    qsizetype latin = 0;
    for (const char32_t c : text.toUcs4()) {
        if (QChar::isSpace(c))
            continue;
        ++length;
        if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'))
            ++latin;
    }
    return length == 0 ? 0.0 : double(latin) / double(length);
}

// Works in two passes: the first scores each one-text line and counts which script order is more
// common, the second splits only lines that follow that order. A translation is written under the
// same tag right after its lyric, the form group reads back as a pair from 1000 ms on.
QString separateTranslationLines(const QString &text)
{
    const ParsedLrc parsed = parseLrc(text);
    if (parsed.timedTexts.isEmpty())
        return text;

    struct Line
    {
        qint64 time = 0;
        QString text; // the only text of a one-text time
        Grouped grouped;
        QStringList words; // one-text lines without marks only
        QList<Candidate> candidates; // the same
        double signedDiff = 0.0;
    };
    QList<Line> lines;
    int positive = 0;
    int nonPositive = 0;
    for (const LrcTime &entry : parsed.timedTexts) {
        Line line{entry.time, entry.texts.first(), group(entry), {}, {}, 0.0};
        if (line.grouped.single) {
            const QString &only = entry.texts.first();
            const qsizetype open = only.indexOf(kOpenMark);
            const qsizetype close = only.indexOf(kCloseMark);
            // Looser than in splitLyricsTranslation: the closing mark need not end the line.
            if (open >= 0 && close > open) {
                line.grouped.main << only.left(open).trimmed();
                line.grouped.translation = only.mid(open + 1, close - open - 1);
                line.grouped.single = false;
            } else {
                // Repeated spaces give empty words, which keeps the original spacing when the
                // words are joined again.
                line.words = only.split(u' ');
                line.candidates = splitCandidates(line.words);
                double best = 0.0;
                for (const Candidate &c : std::as_const(line.candidates))
                    if (std::abs(c.diffRatio) > std::abs(best))
                        best = c.diffRatio;
                line.signedDiff = best;
                (best > 0 ? positive : nonPositive) += 1;
            }
        }
        lines << line;
    }

    // A tie counts as not positive, so positive lines are split only when they outnumber the rest.
    const bool majorityPositive = positive > nonPositive;
    int unsplit = 0;
    for (Line &line : lines) {
        if (!line.grouped.single)
            continue;
        // A score of 0, as in a line without Latin letters, goes along with a positive majority
        // but is left whole under the other one.
        const bool leansWithMajority = (line.signedDiff >= 0 && majorityPositive)
            || (line.signedDiff < 0 && !majorityPositive);
        const Candidate *best = nullptr;
        if (leansWithMajority) {
            for (const Candidate &c : line.candidates) {
                // On equal scores the longer lyric wins. With two spaces in "Hello  你好" both
                // splits around the empty word score 1, and the later one is taken, so the
                // translation does not start with a space.
                if (!best || std::abs(c.diffRatio) > std::abs(best->diffRatio)
                    || (std::abs(c.diffRatio) == std::abs(best->diffRatio)
                        && c.lyricSize > best->lyricSize))
                    best = &c;
            }
        }
        const QString lyric = best ? line.words.mid(0, best->words).join(u' ') : QString();
        const QString translation = best ? line.words.mid(best->words).join(u' ') : QString();
        // A purely Latin line scores best at the split with no lyric words; the check for an empty
        // side keeps such a line whole.
        if (best && !lyric.trimmed().isEmpty() && !translation.trimmed().isEmpty()) {
            line.grouped.main << lyric;
            line.grouped.translation = translation;
        } else {
            line.grouped.main << line.text;
            ++unsplit;
        }
    }
    // Gives up when more than half of all times could not be split, as the text then hardly mixes
    // two languages: of 10 times, 5 unsplit are accepted and 6 return the input.
    if (unsplit * 2 > parsed.timedTexts.size())
        return text;

    std::stable_sort(
        lines.begin(), lines.end(), [](const Line &a, const Line &b) { return a.time < b.time; });
    QStringList out = parsed.untimedLines;
    for (const Line &line : lines) {
        const QString tag = lrcTimeTag(line.time);
        for (const QString &t : line.grouped.main)
            out << tag % t;
        if (line.grouped.translation)
            out << tag % *line.grouped.translation;
    }
    return out.join(u'\n');
}

// Subtracts the offset from each tag with a fraction, so a positive offset makes lines earlier.
// Replacements are worked out in time order first and then put into the text, whose own order is
// kept.
QString shiftLyricTimeTags(const QString &text, qint64 offsetMs)
{
    if (offsetMs == 0)
        return text;
    struct Tag
    {
        QString text;
        qint64 time;
    };
    QList<Tag> tags;
    QHash<QString, QString> replacement;
    QRegularExpressionMatchIterator it = fractionTagPattern().globalMatch(text);
    while (it.hasNext()) {
        const QString tag = it.next().captured(0);
        if (replacement.contains(tag))
            continue;
        const qint64 time = lrcTagTime(tag);
        if (time < 0)
            continue; // too long for a time: left as it is
        // The empty value marks the tag as seen, so a repeated tag is handled once; the real
        // replacement is filled in below.
        replacement.insert(tag, QString());
        tags << Tag{tag, time};
    }
    if (tags.isEmpty())
        return text;
    std::stable_sort(
        tags.begin(), tags.end(), [](const Tag &a, const Tag &b) { return a.time < b.time; });
    // The lowest time still free for tags that would fall before zero. With an offset of 2000,
    // tags at 500, 1000 and 5000 ms become 0, 1 and 3000, so early lines keep their order instead
    // of all meeting at 0.
    qint64 floor = 0;
    for (const Tag &tag : tags) {
        qint64 shifted = 0;
        // A large negative offset can run past the range of qint64; such a tag gets the largest
        // time.
        if (__builtin_sub_overflow(tag.time, offsetMs, &shifted))
            shifted = offsetMs > 0 ? floor - 1 : std::numeric_limits<qint64>::max();
        if (shifted < floor)
            shifted = floor++;
        replacement[tag.text] = lrcTimeTag(shifted);
    }
    // One pass over the input, so a tag written by a replacement is never shifted again.
    QString out;
    qsizetype last = 0;
    it = fractionTagPattern().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString &to = replacement.value(m.captured(0));
        // A tag without a replacement is passed over without moving `last`, so it is copied along
        // with the text around it.
        if (to.isEmpty())
            continue;
        out += QStringView(text).mid(last, m.capturedStart() - last) % to;
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}
