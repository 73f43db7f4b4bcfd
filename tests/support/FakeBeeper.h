#pragma once

#include "platform/desktop/Beeper.h"

// Counts beeps instead of sounding them.
class FakeBeeper final : public Beeper
{
public:
    void beep() override { ++m_count; }
    int count() const { return m_count; }

private:
    int m_count = 0;
};
