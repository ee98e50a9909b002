#include "core/util/pinyin.h"

#include <QHash>

#include <unicode/translit.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <memory>

namespace {

bool isHan(char32_t c)
{
    if (c == U'\u3007') // 〇, IDEOGRAPHIC NUMBER ZERO
        return true;
    UErrorCode status = U_ZERO_ERROR;
    return uscript_getScript(UChar32(c), &status) == USCRIPT_HAN && U_SUCCESS(status);
}

// Creating a transliterator loads its rules (about 0.1 s the first time), so each thread keeps
// one instance per style. ICU transliterators must not be shared between threads.
const icu::Transliterator *transliterator(PinyinStyle style)
{
    thread_local std::unique_ptr<icu::Transliterator> plain;
    thread_local std::unique_ptr<icu::Transliterator> names;
    thread_local bool plainTried = false;
    thread_local bool namesTried = false;
    auto &instance = style == PinyinStyle::name ? names : plain;
    bool &tried = style == PinyinStyle::name ? namesTried : plainTried;
    if (!tried) {
        tried = true;
        UErrorCode status = U_ZERO_ERROR;
        const char *id = style == PinyinStyle::name ? "Han-Latin/Names; Latin-ASCII; Any-Lower"
                                                    : "Han-Latin; Latin-ASCII; Any-Lower";
        instance.reset(icu::Transliterator::createInstance(
            icu::UnicodeString::fromUTF8(id), UTRANS_FORWARD, status));
        if (U_FAILURE(status))
            instance.reset();
    }
    return instance.get();
}

QString transliterate(const icu::Transliterator *tr, const QString &text)
{
    icu::UnicodeString buffer(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
    tr->transliterate(buffer);
    return QString(reinterpret_cast<const QChar *>(buffer.getBuffer()), buffer.length());
}

// First letter a-z of a transliterated syllable, or none when ICU left it unconverted.
QChar firstLetter(const QString &syllable)
{
    for (QChar c : syllable) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            return c;
    }
    return QChar();
}

QString convertRun(const std::u32string &run, const QString &runText, PinyinStyle style);

// Short pinyin of a run of Han characters (given as code points). Runs repeat far more than
// whole texts do (the same words in titles that differ by a number): each distinct run is
// converted once per thread and style; the cache is dropped whole past its bound.
QString shortRun(const std::u32string &run, PinyinStyle style)
{
    const QString runText = QString::fromUcs4(run.data(), qsizetype(run.size()));
    constexpr qsizetype kRunCacheLimit = 50000;
    thread_local QHash<QString, QString> cache[2];
    QHash<QString, QString> &known = cache[style == PinyinStyle::name ? 1 : 0];
    if (const auto it = known.constFind(runText); it != known.constEnd())
        return it.value();
    QString converted = convertRun(run, runText, style);
    if (known.size() >= kRunCacheLimit)
        known.clear();
    known.insert(runText, converted);
    return converted;
}

QString convertRun(const std::u32string &run, const QString &runText, PinyinStyle style)
{
    const icu::Transliterator *tr = transliterator(style);
    if (!tr)
        return runText;

    // Han-Latin writes one syllable per character, separated by spaces.
    const QStringList syllables
        = transliterate(tr, runText).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString out;
    if (qsizetype(run.size()) == syllables.size()) {
        for (qsizetype i = 0; i < syllables.size(); ++i) {
            const QChar letter = firstLetter(syllables[i]);
            out += letter.isNull() ? QString::fromUcs4(&run[size_t(i)], 1) : QString(letter);
        }
        return out;
    }
    // Counts differ (a character without a reading): read each character on its own.
    const icu::Transliterator *plainTr = transliterator(PinyinStyle::plain);
    for (size_t i = 0; i < run.size(); ++i) {
        const QString one = QString::fromUcs4(&run[i], 1);
        const QChar letter = firstLetter(transliterate(i == 0 ? tr : plainTr, one));
        out += letter.isNull() ? one : QString(letter);
    }
    return out;
}

bool isAscii(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

} // namespace

namespace {

// ICU's cost grows with the square of the text it is given: a long run of Han characters goes
// to it in pieces of this many, which keeps the whole conversion linear.
constexpr size_t kRunPiece = 32;

// Rewrites each run of Han characters with `convert` (given the run and whether it starts the
// text); every other character is kept.
template <typename Convert> QString mapHanRuns(const QString &text, Convert convert)
{
    const QList<uint> codePoints = text.toUcs4();
    QString out;
    out.reserve(text.size());
    std::u32string run;
    bool atStart = true;
    auto flush = [&] {
        if (run.empty())
            return;
        out += convert(run, atStart);
        run.clear();
        atStart = false;
    };
    for (uint cp : codePoints) {
        const char32_t c = char32_t(cp);
        if (isHan(c)) {
            run.push_back(c);
            if (run.size() == kRunPiece)
                flush();
            continue;
        }
        flush();
        atStart = false;
        out += QString::fromUcs4(&c, 1);
    }
    flush();
    return out;
}

} // namespace

QString shortPinyin(const QString &whole, PinyinStyle style)
{
    if (whole.isEmpty())
        return QStringLiteral("");
    // A sort key needs no more than the beginning of a text, however long the text is.
    qsizetype length = std::min(whole.size(), shortPinyinLimit);
    if (length < whole.size() && whole[length - 1].isHighSurrogate())
        --length;
    const QString text = length < whole.size() ? whole.left(length) : whole;
    if (isAscii(text))
        return text;
    // Names repeat (an album's title and artists on each of its songs): each distinct text is
    // converted once per thread. The cache is dropped whole when it grows past its bound.
    constexpr qsizetype kCacheLimit = 20000;
    thread_local QHash<QString, QString> cache[2];
    QHash<QString, QString> &known = cache[style == PinyinStyle::name ? 1 : 0];
    if (const auto it = known.constFind(text); it != known.constEnd())
        return it.value();
    QString converted = mapHanRuns(text, [style](const std::u32string &run, bool atStart) {
        // The surname reading applies to the text's leading characters only.
        return shortRun(run, atStart ? style : PinyinStyle::plain);
    });
    if (known.size() >= kCacheLimit)
        known.clear();
    known.insert(text, converted);
    return converted;
}

QString fullPinyin(const QString &text)
{
    if (isAscii(text))
        return text;
    const icu::Transliterator *tr = transliterator(PinyinStyle::plain);
    return mapHanRuns(text, [tr](const std::u32string &run, bool) {
        const QString runText = QString::fromUcs4(run.data(), qsizetype(run.size()));
        return tr ? transliterate(tr, runText).remove(QLatin1Char(' ')) : runText;
    });
}
