// Speed of two text rewrites on inputs far beyond real ones: separating the translation of a
// lyric whose lines hold 20,000 words, and making the file name of a playlist titled with
// 100,000 characters. Goal: each within 100 ms (both are one pass over their input).
#include "lyrics/lrc_text.h"
#include "playback/playlist_files.h"
#include "support/app_parts.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

void BM_SeparateTranslationOf20000Words(benchmark::State &state)
{
    const QString line = QStringList(10000, QStringLiteral("word")).join(u' ') + u' '
        + QStringList(10000, QStringLiteral("词语")).join(u' ');
    const QString text = u"[00:01.00]"_qs + line + u"\n[00:02.00]"_qs + line;
    for (auto _ : state)
        benchmark::DoNotOptimize(separateTranslationLines(text));
}
BENCHMARK(BM_SeparateTranslationOf20000Words)->Unit(benchmark::kMillisecond);

void BM_PlaylistFileNameOf100000Characters(benchmark::State &state)
{
    const QString title = QString(50000, QChar(0x6B4C)) + QString(50000, u'.');
    for (auto _ : state)
        benchmark::DoNotOptimize(playlistFileName(title, PlaylistFileType::m3u8));
}
BENCHMARK(BM_PlaylistFileNameOf100000Characters)->Unit(benchmark::kMillisecond);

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
