/*
 * Sums up series of times and writes figures as text. Results go to stdout as lines that start
 * with ROW or NOTE, flushed one by one; progress goes to stderr, which keeps it out of them.
 */
#include "report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

Summary summarize(std::vector<double> values)
{
    Summary summary;
    summary.count = values.size();
    if (values.empty())
        return summary;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    // For 1, 2, 4, 10 the median is (2 + 4) / 2 = 3.
    summary.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    // Nearest rank: with fewer than 100 values the 99th percentile is the maximum.
    const auto rank = std::size_t(std::ceil(0.99 * double(n)));
    // 50 values give rank ceil(49.5) = 50, so index 49.
    summary.p99 = values[std::clamp<std::size_t>(rank, 1, n) - 1];
    summary.max = values.back();
    return summary;
}

std::string fixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string signedMs(double ms, int decimals)
{
    return (ms >= 0 ? "+" : "") + fixed(ms, decimals) + " ms";
}

std::string mib(long kib)
{
    return kib < 0 ? "?" : fixed(kib / 1024.0, 1) + " MiB";
}

std::string triple(const Summary &summary, int decimals)
{
    // Without this, the zeros of an empty summary would read as measured times.
    if (summary.count == 0)
        return "no data";
    return fixed(summary.median, decimals) + " / " + fixed(summary.p99, decimals) + " / " +
           fixed(summary.max, decimals) + " ms";
}

void printRow(const std::string &figure, const std::string &ours, const std::string &baseline,
              const std::string &goal, const std::string &met)
{
    // Tabs separate the columns, so no text may hold a tab or a line break.
    std::printf("ROW\t%s\t%s\t%s\t%s\t%s\n", figure.c_str(), ours.c_str(), baseline.c_str(),
                goal.c_str(), met.c_str());
    std::fflush(stdout);
}

void printNote(const std::string &text)
{
    std::printf("NOTE\t%s\n", text.c_str());
    std::fflush(stdout);
}

void progress(const std::string &text)
{
    std::fprintf(stderr, "  %s\n", text.c_str());
}
