#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The search form of a text: composed (NFC) and lower-cased with the full mapping, so that a
// query typed precomposed finds a decomposed text and the reverse.
QString searchForm(const QString &text);
// The text lower-cased with the full mapping, as QString::toLower() does, several times faster
// for texts of many scripts.
QString lowered(const QString &text);

// Tells whether a text contains a query, both in search form, while the text comes in as UTF-8
// one piece after another: the same answer as searchForm(text).contains(query), holding no more
// than a piece of the text at a time and stopping at the first match. Runs of ASCII are searched
// as bytes; the rest is decoded and brought into search form a piece at a time, cut only before
// a character that nothing before it combines with.
class SearchFormMatcher
{
public:
    // query: in search form, not empty.
    explicit SearchFormMatcher(const QString &query);

    // Feeds the next bytes of the text; returns whether the query was found so far. The last
    // character fed is held back until more comes, since a mark may still combine with it.
    bool feed(QByteArrayView utf8);
    // Ends the text; returns whether the query was found.
    bool finish();
    bool found() const { return m_found; }

    // Whether the whole text, all at hand, contains the query (in search form, not empty).
    static bool contains(const QString &query, QByteArrayView utf8);

    // The search form of the part of a text's start that nothing after it can change: the
    // start without its last character and that character's marks.
    static QString settledForm(QByteArrayView start);

private:
    // Searches a piece that ends before a character nothing in it combines with.
    void search(QByteArrayView piece);
    void searchForm(const QString &form);
    // Where the held-back tail of bytes starts: the last character that is not a mark.
    static qsizetype settledEnd(QByteArrayView utf8);

    QString m_query;
    QByteArray m_queryUtf8;
    bool m_queryIsAscii = false;
    QByteArray m_pending;
    // The end of the search form seen so far: the characters a match may start in.
    QString m_carry;
    bool m_found = false;
};

// Whether utf8 contains query (both bytes) when the ASCII letters of utf8 are taken lower-case;
// query holds no upper-case ASCII letter.
bool containsFoldingAscii(QByteArrayView utf8, QByteArrayView query);
