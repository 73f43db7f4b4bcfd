#pragma once

#include "recognition/layout/TextLayout.h"

#include <QList>

#include <cstdint>
#include <vector>

// Lines of one row read as one: the labels of a bar's buttons, the names of its tabs.
namespace LineChains {

// The indexes of lines, ordered by their left edges.
std::vector<qsizetype> byLeft(const QList<TextLayout::Line> &lines);

// Joins each chain of lines (indexes of lines, left to right) into its first line, which takes in
// the others' boxes, text heights and marks (lineMarks of each line); the others are removed.
void join(QList<TextLayout::Line> &lines, std::vector<std::vector<std::int32_t>> &lineMarks,
          const std::vector<std::vector<qsizetype>> &chains);

} // namespace LineChains
