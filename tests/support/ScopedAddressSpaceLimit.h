#pragma once

#include <QtGlobal>

#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

// For as long as it exists, the test process may take at most moreBytes more address space than
// it holds now: a read that would take the machine's memory ends in a failed allocation instead.
class ScopedAddressSpaceLimit
{
public:
    explicit ScopedAddressSpaceLimit(qint64 moreBytes)
    {
        ::getrlimit(RLIMIT_AS, &m_saved);
        // The first figure is the address space in pages.
        long pages = 0;
        if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        if (pages <= 0)
            return;
        rlimit limited = m_saved;
        limited.rlim_cur = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + rlim_t(moreBytes);
        if (m_saved.rlim_max == RLIM_INFINITY || limited.rlim_cur < m_saved.rlim_max)
            m_limited = ::setrlimit(RLIMIT_AS, &limited) == 0;
    }
    ~ScopedAddressSpaceLimit()
    {
        if (m_limited)
            ::setrlimit(RLIMIT_AS, &m_saved);
    }
    ScopedAddressSpaceLimit(const ScopedAddressSpaceLimit &) = delete;
    ScopedAddressSpaceLimit &operator=(const ScopedAddressSpaceLimit &) = delete;

private:
    rlimit m_saved {};
    bool m_limited = false;
};
