#pragma once

#include <algorithm>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

// A size the kernel reports for this process in /proc/self/status ("VmRSS:", ...), in kilobytes.
inline long statusKilobytes(const std::string &field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(field.size()));
    }
    return 0;
}

// The process's resident memory, in kilobytes.
inline long residentKilobytes()
{
    return statusKilobytes("VmRSS:");
}

// Kilobytes as mebibytes, for a benchmark's counters.
inline double megabytes(long kilobytes)
{
    return double(kilobytes) / 1024;
}

// Starts the process's peak resident memory afresh from what is resident now.
inline void resetPeakResident()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The process's peak resident memory since the last resetPeakResident() (or its start), in
// kilobytes.
inline long peakResidentSinceReset()
{
    return statusKilobytes("VmHWM:");
}

// The value below which the given fraction of the values lie (0 when there are none).
inline double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto index
        = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

// The CPU time the calling thread has used, in milliseconds: what it cost, whatever else ran on
// the machine's cores meanwhile.
inline double threadCpuMilliseconds()
{
    timespec time {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return double(time.tv_sec) * 1e3 + double(time.tv_nsec) / 1e6;
}
