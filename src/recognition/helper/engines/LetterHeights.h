#pragma once

#include <string>
#include <vector>

// The heights of a line's Latin letters, which tell an upper-case letter from its lower case
// where the two have one shape (C, O, S, V, W, X, Z) and a 0 from an o: a recogniser of Chinese
// lines reads .csv as .csV and .odt as .0dt, but the V and the 0 reach no higher than the
// line's x-height.
class LetterHeights
{
public:
    // A letter read surely and the top row of its ink.
    struct Letter
    {
        std::string text;
        int top = 0;
    };

    // The heights shown by a line's letters read surely: the tops of those as tall as its
    // capitals (b, d, k, the digits but 0 and 1) and of those as high as its x-height (a, e, n).
    explicit LetterHeights(const std::vector<Letter> &sure);

    // The letter a character read is, going by the top row of its ink: an upper-case letter of
    // one shape with its lower case, or a 0 beside a letter, whose top lies more than two thirds
    // of the way from the capitals' top down to the x-height is lower case. Its own text otherwise,
    // and where the line shows no clear x-height. A box that takes in a stroke of a neighbour only
    // raises its top, never makes a capital low.
    std::string letterOf(const std::string &text, int top, bool besideLetter) const;

    // Whether text is one Latin letter.
    static bool isLatinLetter(const std::string &text);

private:
    int m_tallTop = 0;
    int m_lowTop = 0;
};
