/*
 * Small helpers over a Row's marks and gaps.
 */
#include "Row.h"

#include <algorithm>

int widthOf(const std::pair<int, int> &gap)
{
    // Gaps hold inclusive bounds: {10,14} is 5 pixels wide.
    return gap.second - gap.first + 1;
}

bool specksOnly(const Row &row, int usual)
{
    return std::all_of(row.marks.begin(), row.marks.end(),
                       [usual](const Mark &mark) { return isSpeck(mark, usual); });
}

QRect boundsBesides(const Row &row, const Mark &mark)
{
    QRect others;
    for (const Mark &other : row.marks) {
        // Marks are matched by number, so every mark sharing it is skipped; none left gives an
        // empty QRect.
        if (other.number != mark.number)
            others |= other.box;
    }
    return others;
}

std::vector<int> cellStarts(const Row &row)
{
    // Needs a row with a mark; starts are not sorted.
    std::vector<int> starts {row.marks.front().box.left()};
    for (const QRect &checkBox : row.checkBoxes)
        starts.push_back(checkBox.left());
    for (const auto &gap : row.gaps)
        starts.push_back(gap.second + 1);
    return starts;
}
