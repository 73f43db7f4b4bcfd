#pragma once

// The system beep that answers a refused user action.
class Beeper
{
public:
    virtual ~Beeper() = default;
    virtual void beep() = 0;

    // The display's bell; silent unless Qt runs on X11.
    static Beeper &system();
};
