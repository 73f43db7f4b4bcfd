/*
 * A press counts as fresh unless the key is still held or the press shares the last release's time
 * stamp.
 */
#include "KeyRepeatFilter.h"

bool KeyRepeatFilter::press(quint32 time)
{
    const bool repeated = m_held || m_lastRelease == time;
    m_held = true;
    return !repeated;
}

void KeyRepeatFilter::release(quint32 time)
{
    m_held = false;
    m_lastRelease = time;
}

void KeyRepeatFilter::reset()
{
    m_held = false;
    m_lastRelease.reset();
}
