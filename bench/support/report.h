#pragma once

#include <string>
#include <vector>

// The figures of one measurement, summed up.
struct Summary
{
    std::size_t count = 0;
    double median = 0;
    double p99 = 0;
    double max = 0;
};

Summary summarize(std::vector<double> values);

// "1.23": a number with the given number of decimals.
std::string fixed(double value, int decimals = 2);
// "+1.23 ms", "-0.40 ms": a time with its sign.
std::string signedMs(double ms, int decimals = 2);
// "28.4 MiB" for a size in KiB; "?" when it is unknown (negative).
std::string mib(long kib);
// "0.12 / 0.48 / 0.61 ms": median, 99th percentile and maximum.
std::string triple(const Summary &summary, int decimals = 2);

// The benchmark command collects these lines from every benchmark program and
// prints them as one table: figure | ours | baseline | goal | met?
void printRow(const std::string &figure, const std::string &ours, const std::string &baseline,
              const std::string &goal, const std::string &met);
// A line printed below the table: what explains a figure.
void printNote(const std::string &text);
// Progress, for the person waiting.
void progress(const std::string &text);

inline std::string yesNo(bool met)
{
    return met ? "yes" : "NO";
}
