/*
 * Sends standard output to /dev/null while the object lives, keeping a duplicate of the original
 * descriptor to restore on destruction.
 */
#pragma once

#include <cstdio>
#include <unistd.h>

// Keeps log lines out of the benchmark's report while it exists.
class SilencedOutput
{
public:
    SilencedOutput()
    {
        // Flushing first sends text already buffered to the real output, not to /dev/null.
        std::fflush(stdout);
        m_saved = ::dup(STDOUT_FILENO);
        if (std::FILE *null = std::fopen("/dev/null", "w")) {
            ::dup2(::fileno(null), STDOUT_FILENO);
            // Closing is harmless: dup2 left standard output its own copy of the descriptor.
            std::fclose(null);
        }
    }
    ~SilencedOutput()
    {
        std::fflush(stdout);
        ::dup2(m_saved, STDOUT_FILENO);
        ::close(m_saved);
    }
    SilencedOutput(const SilencedOutput &) = delete;
    SilencedOutput &operator=(const SilencedOutput &) = delete;

private:
    int m_saved = -1;
};
