// Speed of the lyric path of a long song: a 2,000-line LRC with a translation line under each
// line is parsed, split into its two languages and laid out for the reader (goal: within
// 20 ms, `taskset -c 0,1`, release build), the current line is found for a position (goal: far
// under one frame), and the whole text runs through the translation step with an answering
// service in the process, so only the parse, the cache and the rebuild are measured.
#include "lyrics/lrc_text.h"
#include "lyrics/lyric_reader_model.h"
#include "lyrics/lyric_translator.h"
#include "support/app_parts.h"
#include "support/coro.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

// 2,000 timed lines, every second one with a translation at the same time.
QString longLyric()
{
    QString text;
    for (int i = 0; i < 2000; ++i) {
        const QString time = QStringLiteral("[%1:%2.%3]")
                                 .arg(i / 60, 2, 10, QChar(u'0'))
                                 .arg(i % 60, 2, 10, QChar(u'0'))
                                 .arg((i * 7) % 100, 2, 10, QChar(u'0'));
        text += time + QStringLiteral("line number %1 of the long song\n").arg(i);
        if (i % 2 == 0)
            text += time + QStringLiteral("长歌的第%1行\n").arg(i);
    }
    return text;
}

// Answers at once, so that the step around the service is what is measured.
class AnsweringService final : public TranslationService
{
public:
    QCoro::Task<std::optional<QString>> translate(QString text, TargetLanguage) override
    {
        co_return QStringLiteral("T:") + text;
    }
};

void BM_ParseAndLayOut2000Lines(benchmark::State &state)
{
    const QString text = longLyric();
    for (auto _ : state) {
        const SplitLyrics pair = splitLyricsTranslation(text);
        LyricReaderModel model(pair.first, pair.second);
        benchmark::DoNotOptimize(model.lines().size());
    }
}
BENCHMARK(BM_ParseAndLayOut2000Lines)->Unit(benchmark::kMillisecond);

void BM_CurrentLineOf2000(benchmark::State &state)
{
    const SplitLyrics pair = splitLyricsTranslation(longLyric());
    const LyricReaderModel model(pair.first, pair.second);
    qint64 position = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(model.lineAt(position));
        position = (position + 16) % 2'000'000; // one frame further each time
    }
}
BENCHMARK(BM_CurrentLineOf2000)->Unit(benchmark::kMicrosecond);

void BM_Translate2000LinesThroughTheStep(benchmark::State &state)
{
    const QString text = longLyric();
    const auto service = std::make_shared<AnsweringService>();
    for (auto _ : state) {
        QHash<QString, QString> cache; // a new page each time: every line is asked
        const TranslatedLyrics out
            = wait(translateLyrics(text, TargetLanguage::enUs, service, &cache));
        benchmark::DoNotOptimize(out.translated);
    }
}
BENCHMARK(BM_Translate2000LinesThroughTheStep)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ProcessParts process;
    SettingsParts settings;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
