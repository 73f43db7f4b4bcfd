// What reading the text of copied HTML and RTF costs at the limits that bound it, and what a
// hostile copy costs once it is refused: the main thread waits this long for a copy offered
// only as rich text. Runs on the offscreen platform; no display needed.

#include "BenchmarkMain.h"
#include "SilencedOutput.h"
#include "capture/HtmlBytesToPlainText.h"
#include "capture/RtfTextExtractor.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {
// A paragraph as browsers put it on the clipboard.
const QByteArray paragraph
    = "<p style=\"margin: 0px;\">Lorem <b>ipsum</b> dolor <a href=\"https://example.com/x\">sit"
      "</a> amet, <span style=\"color: rgb(0, 0, 0);\">consectetur</span> adipiscing elit.</p>\n";

// Paragraphs up to the size limit, inside elements nested so that the deepest element of a
// paragraph is depth deep.
QByteArray filled(int depth)
{
    const QByteArray open = QByteArray("<div>").repeated(depth - 2);
    const qsizetype room = HtmlReadingLimits::maxBytes - open.size();
    return open + paragraph.repeated(room / paragraph.size());
}

// Style rules, each matched against every element, up to the work limit.
QByteArray heavilyStyled()
{
    const QByteArray rule = "div b{color:red}";
    const qsizetype elements = 2'000;
    // One rule fewer leaves room for the weight of the style element itself.
    const qsizetype rules = HtmlReadingLimits::maxStyleWork / elements / rule.size() - 1;
    return "<style>" + rule.repeated(rules) + "</style>"
        + QByteArray("<div>").repeated(HtmlReadingLimits::maxDepth - 2)
        + QByteArray("<b>x</b>").repeated(elements - HtmlReadingLimits::maxDepth);
}

void readHtml(benchmark::State &state, const QByteArray &html)
{
    const SilencedOutput silenced;
    for (auto _ : state)
        benchmark::DoNotOptimize(htmlBytesToPlainText(html));
    state.SetBytesProcessed(state.iterations() * html.size());
}

void readRtf(benchmark::State &state, const QByteArray &rtf)
{
    const SilencedOutput silenced;
    for (auto _ : state)
        benchmark::DoNotOptimize(RtfTextExtractor::plainText(rtf));
    state.SetBytesProcessed(state.iterations() * rtf.size());
}

void BM_HtmlFlatAtSizeLimit(benchmark::State &state)
{
    readHtml(state, filled(1));
}

void BM_HtmlAtSizeAndDepthLimits(benchmark::State &state)
{
    readHtml(state, filled(HtmlReadingLimits::maxDepth));
}

// A table up to the size limit, as spreadsheets put it on the clipboard.
void BM_HtmlTableAtSizeLimit(benchmark::State &state)
{
    const QByteArray row = "<tr><td>2024-01-31</td><td class=\"n\">1,234.50</td><td>Lorem ipsum "
                           "dolor</td></tr>\n";
    readHtml(state,
             "<table>" + row.repeated((HtmlReadingLimits::maxBytes - 16) / row.size())
                 + "</table>");
}

void BM_HtmlAtStyleWorkLimit(benchmark::State &state)
{
    readHtml(state, heavilyStyled());
}

// Refused: 440 KB of nested elements (24 s before the bound).
void BM_HtmlNestedRefused(benchmark::State &state)
{
    readHtml(state, QByteArray("<div>").repeated(88'000));
}

// Read without its style sheets: a rule for every element (110 s before the bound).
void BM_HtmlStyleSheetsLeftOut(benchmark::State &state)
{
    readHtml(state,
             "<style>" + QByteArray("div b{color:red}").repeated(16'000) + "</style>"
                 + QByteArray("<div>").repeated(50) + QByteArray("<b>x</b>").repeated(16'000));
}

// Refused: a 50 MB copy (6 GB at its peak before the bound).
void BM_HtmlOverSizeRefused(benchmark::State &state)
{
    readHtml(state, paragraph.repeated(50 * 1024 * 1024 / paragraph.size()));
}

void BM_RtfAtSizeLimit(benchmark::State &state)
{
    const QByteArray text = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Lorem {\\b ipsum} dolor "
                            "sit amet, \\'e9l\\'e8ve \\u8364? consectetur adipiscing elit.\\par\n";
    readRtf(state, text.repeated(RtfTextExtractor::maxBytes / text.size()) + "}");
}

void BM_RtfNestedAtSizeLimit(benchmark::State &state)
{
    readRtf(state,
            "{\\rtf1 " + QByteArray(RtfTextExtractor::maxBytes / 2 - 8, '{') + "x"
                + QByteArray(RtfTextExtractor::maxBytes / 2 - 8, '}'));
}
} // namespace

BENCHMARK(BM_HtmlFlatAtSizeLimit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlAtSizeAndDepthLimits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlTableAtSizeLimit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlAtStyleWorkLimit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlNestedRefused)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlStyleSheetsLeftOut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlOverSizeRefused)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RtfAtSizeLimit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RtfNestedAtSizeLimit)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    return runBenchmarks(argc, argv);
}
