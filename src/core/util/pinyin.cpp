#include "core/util/pinyin.h"

#include <QHash>
#include <QMutex>

#include <unicode/translit.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

bool isHan(char32_t c)
{
    if (c == U'\u3007') // 〇, IDEOGRAPHIC NUMBER ZERO
        return true;
    UErrorCode status = U_ZERO_ERROR;
    return uscript_getScript(UChar32(c), &status) == USCRIPT_HAN && U_SUCCESS(status);
}

// Creating a transliterator loads its rules (about 0.1 s), so the process keeps one instance
// per style, made at its first use. ICU transliterators must not be used by two threads at
// once: each is used under its lock. The caches below keep conversions rare.
class SharedTransliterator
{
public:
    explicit SharedTransliterator(const char *id)
        : m_id(id)
    {
    }

    // The transliteration of `text`, or none when ICU has no such transliterator.
    std::optional<QString> transliterate(const QString &text)
    {
        QMutexLocker lock(&m_mutex);
        if (!m_tried) {
            m_tried = true;
            UErrorCode status = U_ZERO_ERROR;
            m_instance.reset(icu::Transliterator::createInstance(
                icu::UnicodeString::fromUTF8(m_id), UTRANS_FORWARD, status));
            if (U_FAILURE(status))
                m_instance.reset();
        }
        if (!m_instance)
            return std::nullopt;
        icu::UnicodeString buffer(
            reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
        m_instance->transliterate(buffer);
        return QString(reinterpret_cast<const QChar *>(buffer.getBuffer()), buffer.length());
    }

private:
    const char *m_id;
    QMutex m_mutex;
    bool m_tried = false;
    std::unique_ptr<icu::Transliterator> m_instance;
};

SharedTransliterator &transliterator(PinyinStyle style)
{
    static SharedTransliterator plain("Han-Latin; Latin-ASCII; Any-Lower");
    static SharedTransliterator names("Han-Latin/Names; Latin-ASCII; Any-Lower");
    return style == PinyinStyle::name ? names : plain;
}

// Texts already converted, shared by every thread (the sync reads its pages on several); the
// cache is dropped whole past its bound.
class ConversionCache
{
public:
    explicit ConversionCache(qsizetype limit)
        : m_limit(limit)
    {
    }
    std::optional<QString> find(const QString &text)
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_known.constFind(text);
        if (it == m_known.constEnd())
            return std::nullopt;
        return it.value();
    }
    void insert(const QString &text, const QString &converted)
    {
        QMutexLocker lock(&m_mutex);
        if (m_known.size() >= m_limit)
            m_known.clear();
        m_known.insert(text, converted);
    }

private:
    qsizetype m_limit;
    QMutex m_mutex;
    QHash<QString, QString> m_known;
};

ConversionCache &cacheOf(PinyinStyle style, ConversionCache (&caches)[2])
{
    return caches[style == PinyinStyle::name ? 1 : 0];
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
    static ConversionCache caches[2]{ConversionCache(50000), ConversionCache(50000)};
    ConversionCache &known = cacheOf(style, caches);
    if (std::optional<QString> found = known.find(runText))
        return *found;
    QString converted = convertRun(run, runText, style);
    known.insert(runText, converted);
    return converted;
}

QString convertRun(const std::u32string &run, const QString &runText, PinyinStyle style)
{
    const std::optional<QString> whole = transliterator(style).transliterate(runText);
    if (!whole)
        return runText;

    // Han-Latin writes one syllable per character, separated by spaces.
    const QStringList syllables = whole->split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString out;
    if (qsizetype(run.size()) == syllables.size()) {
        for (qsizetype i = 0; i < syllables.size(); ++i) {
            const QChar letter = firstLetter(syllables[i]);
            out += letter.isNull() ? QString::fromUcs4(&run[size_t(i)], 1) : QString(letter);
        }
        return out;
    }
    // Counts differ (a character without a reading): read each character on its own.
    for (size_t i = 0; i < run.size(); ++i) {
        const QString one = QString::fromUcs4(&run[i], 1);
        const std::optional<QString> reading
            = transliterator(i == 0 ? style : PinyinStyle::plain).transliterate(one);
        const QChar letter = reading ? firstLetter(*reading) : QChar();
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
    // converted once.
    static ConversionCache caches[2]{ConversionCache(20000), ConversionCache(20000)};
    ConversionCache &known = cacheOf(style, caches);
    if (std::optional<QString> found = known.find(text))
        return *found;
    QString converted = mapHanRuns(text, [style](const std::u32string &run, bool atStart) {
        // The surname reading applies to the text's leading characters only.
        return shortRun(run, atStart ? style : PinyinStyle::plain);
    });
    known.insert(text, converted);
    return converted;
}

QString fullPinyin(const QString &text)
{
    if (isAscii(text))
        return text;
    return mapHanRuns(text, [](const std::u32string &run, bool) {
        const QString runText = QString::fromUcs4(run.data(), qsizetype(run.size()));
        const std::optional<QString> reading
            = transliterator(PinyinStyle::plain).transliterate(runText);
        return reading ? QString(*reading).remove(QLatin1Char(' ')) : runText;
    });
}
