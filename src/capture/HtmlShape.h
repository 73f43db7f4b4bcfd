#pragma once

#include <QList>
#include <QStringView>

// The outline of an HTML document, found in one pass over its text without building it: how
// deep its elements nest, how many there are, and where its style elements stand. The cost of
// importing a document grows with these, so they decide whether and how it is imported.
//
// The count errs on the deep side, never on the shallow one, against Qt's importer. Tag names
// are read as the importer reads them (up to white space, "<", ">", "=" or "/>"); depth follows
// the open elements; an end tag closes the nearest open element of its name and those opened
// after it; void elements (br, img, ...) never open one; a new p, li, dt, dd, td, th or tr ends
// the innermost open element when that is one it follows as a sibling (a p another p, a tr a
// cell or a row). Tags inside script, style, title and textarea count, but only their own end
// tag closes anything there; quoted attribute values and comments hold no tags.
struct HtmlShape
{
    // A part of the text: [start, start + length).
    struct Range
    {
        qsizetype start = 0;
        qsizetype length = 0;
    };

    int maxDepth = 0;
    qsizetype elementCount = 0;
    // Every style element, from its start tag to the end of its end tag (or of the text).
    QList<Range> styleElements;
    // The characters of style sheet text in those elements.
    qsizetype styleSheetLength = 0;

    static HtmlShape of(QStringView html);
};
