#include "recognition/helper/engines/LatinLookAlikes.h"

#include <gtest/gtest.h>

namespace {

TEST(LatinLookAlikesTest, TheLatinModelSetsRightOnlyLettersTheChineseReadersTakeForCapitalsOrA1)
{
    struct Case
    {
        const char *latin;
        const char *other;
        bool setsRight;
    };
    const Case cases[] = {
        // A shell's prompt and a terminal's listing read by the readers of Chinese.
        {"ls", "1s", true},
        {"ls", "Ls", true},
        {"-l", "-1", true},
        {"-l", "-I", true},
        {".xlsx", ".xLsx", true},
        {"larkspool_2.4.1_amd64.deb", "Larkspool_2.4.1_amd64.deb", true},
        {"lrwxrwxrwx", "Lrwxrwxrwx", true},
        {".zip", ".Zip", true},
        // The Latin model's own errors: a capital for a small letter, a 1 for an l, a full stop
        // or a letter lost.
        {"MIB", "MiB", false},
        {"-1", "-l", false},
        {"1", "1.", false},
        {"734kB", "73.4kB", false},
        // Letters of another shape, and the same reading.
        {"lo", "1a", false},
        {"ls", "ls", false},
    };
    for (const Case &test : cases)
        EXPECT_EQ(LatinLookAlikes::lowersLookAlikes(test.latin, test.other), test.setsRight)
            << test.latin << " for " << test.other;
}

} // namespace
