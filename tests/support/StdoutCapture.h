#pragma once

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// Collects what is written to standard output while it exists, as log lines.
class StdoutCapture
{
public:
    StdoutCapture() { ::testing::internal::CaptureStdout(); }
    ~StdoutCapture()
    {
        if (!m_taken)
            ::testing::internal::GetCapturedStdout();
    }
    StdoutCapture(const StdoutCapture &) = delete;
    StdoutCapture &operator=(const StdoutCapture &) = delete;

    // Ends the capture and gives the lines written.
    QStringList lines()
    {
        m_taken = true;
        return QString::fromStdString(::testing::internal::GetCapturedStdout())
            .split(u'\n', Qt::SkipEmptyParts);
    }

private:
    bool m_taken = false;
};
