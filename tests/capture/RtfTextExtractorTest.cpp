#include "capture/RtfTextExtractor.h"

#include "support/StdoutCapture.h"

#include <gtest/gtest.h>

namespace {
struct Document
{
    const char *name;
    const char *rtf;
    const char16_t *expected;
};

// Documents in the form the usual writers give them: LibreOffice Writer, TextEdit and other Cocoa
// applications, WordPad and Word.
const Document documents[] = {
    {"LibreOffice Writer", R"rtf({\rtf1\ansi\deff3\adeflang1025
{\fonttbl{\f0\froman\fprq2\fcharset0 Times New Roman;}{\f1\froman\fprq2\fcharset2 Symbol;}{\f2\fswiss\fprq2\fcharset0 Arial;}{\f3\froman\fprq2\fcharset0 Liberation Serif{\*\falt Times New Roman};}{\f4\fnil\fprq2\fcharset0 Noto Sans CJK SC;}}
{\colortbl;\red0\green0\blue0;\red0\green0\blue255;\red128\green128\blue128;}
{\stylesheet{\s0\snext0\ql\nowidctlpar\hyphpar0\ltrpar\cf0\kerning1\dbch\af5\langfe2052\dbch\af6\afs24\alang1081\loch\f3\hich\af3\fs24\lang1033 Normal;}
{\*\cs15\snext15 Internet Link;}
}{\*\generator LibreOffice/7.4.7.2$Linux_X86_64 LibreOffice_project/40$Build-2}{\info{\creatim\yr2024\mo3\dy5\hr10\min12}{\revtim\yr2024\mo3\dy5\hr10\min13}{\printim\yr0\mo0\dy0\hr0\min0}}{\*\userprops}\deftab709
\hyphauto1\viewscale100
{\*\pgdsctbl
{\pgdsc0\pgdscuse451\pgwsxn11906\pghsxn16838\marglsxn1134\margrsxn1134\margtsxn1134\margbsxn1134\pgdscnxt0 Default Page Style;}}
\formshade\paperh16838\paperw11906\margl1134\margr1134\margt1134\margb1134\sectd\sbknone\pgndec\sftnnar\saftnnrlc\sectunlocked1\pgwsxn11906\pghsxn16838
{\*\ftnsep\chftnsep}\pgndec\pard\plain \s0\ql\nowidctlpar\hyphpar0\ltrpar\cf0\kerning1\dbch\af5\langfe2052\dbch\af6\afs24\alang1081\loch\f3\hich\af3\fs24\lang1033{\rtlch \ltrch\loch
Caf\u233\'e9 \u8220\'93quoted\u8221\'94 text}
\par \pard\plain \s0\ql\nowidctlpar\hyphpar0\ltrpar\cf0\kerning1\dbch\af5\langfe2052\dbch\af6\afs24\alang1081\loch\f3\hich\af3\fs24\lang1033{\rtlch \ltrch\loch
Second paragraph with a }{\rtlch \ltrch\loch\b
bold}{\rtlch \ltrch\loch
 word and }{\rtlch \ltrch\loch\f4
\u20013\'3f\u25991\'3f}{\rtlch \ltrch\loch
.}
\par })rtf",
     u"Caf\u00e9 \u201cquoted\u201d text\nSecond paragraph with a bold word and \u4e2d\u6587.\n"},

    {"TextEdit", R"rtf({\rtf1\ansi\ansicpg1252\cocoartf2761
\cocoatextscaling0\cocoaplatform0{\fonttbl\f0\fswiss\fcharset0 Helvetica;\f1\fnil\fcharset134 PingFangSC-Regular;}
{\colortbl;\red255\green255\blue255;}
{\*\expandedcolortbl;;}
\paperw11900\paperh16840\margl1440\margr1440\vieww11520\viewh8400\viewkind0
\pard\tx566\tx1133\tx1700\tx2267\tx2834\tx3401\tx3968\tx4535\tx5102\tx5669\tx6236\tx6803\pardirnatural\partightenfactor0

\f0\fs24 \cf0 Hello \'93world\'94\
Tab\tab separated \
\f1 \'c4\'e3\'ba\'c3
\f0  and \uc0\u8364  euro}
)rtf",
     u"Hello \u201cworld\u201d\nTab\tseparated \n\u4f60\u597d and \u20ac euro"},

    {"TextEdit list",
     "{\\rtf1\\ansi\\ansicpg1252\\cocoartf2761\n"
     "{\\fonttbl\\f0\\fswiss\\fcharset0 Helvetica;}\n"
     "{\\*\\listtable{\\list\\listtemplateid1\\listhybrid{"
     "\\listlevel\\levelnfc23\\levelnfcn23\\leveljc0"
     "\\leveljcn0\\levelfollow0\\levelstartat1\\levelspace360\\levelindent0{\\*\\levelmarker "
     "\\{disc\\}}"
     "{\\leveltext\\leveltemplateid1\\'01\\uc0\\u8226 ;}{\\levelnumbers;}\\fi-360\\li720\\lin720 }"
     "{\\listname ;}\\listid1}}\n"
     "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}\n"
     "\\pard\\tx220\\tx720\\pardeftab720\\li720\\fi-720\\partightenfactor0\n"
     "\\ls1\\ilvl0\\f0\\fs24 \\cf0 {\\listtext\t\\uc0\\u8226 \t}First item\\\n"
     "{\\listtext\t\\uc0\\u8226 \t}Second item}",
     u"\t\u2022\tFirst item\n\t\u2022\tSecond item"},

    {"WordPad on a Chinese system",
     R"rtf({\rtf1\ansi\ansicpg936\deff0\nouicompat\deflang1033\deflangfe2052{\fonttbl{\f0\fnil\fcharset134 \'cb\'ce\'cc\'e5;}{\f1\fnil\fcharset0 Calibri;}}
{\*\generator Riched20 10.0.19041}\viewkind4\uc1 
\pard\sa200\sl276\slmult1\f0\fs22\lang2052\'d6\'d0\'ce\'c4\'b2\'e2\'ca\'d4\f1\lang1033 abc\par
\f0\lang2052\'b5\'da\'b6\'fe\'d0\'d0\f1\lang1033\par
}
)rtf",
     u"\u4e2d\u6587\u6d4b\u8bd5abc\n\u7b2c\u4e8c\u884c\n"},

    {"WordPad",
     R"rtf({\rtf1\ansi\ansicpg1252\deff0\nouicompat\deflang1033{\fonttbl{\f0\fnil\fcharset0 Calibri;}}
{\*\generator Riched20 10.0.19041}\viewkind4\uc1 
\pard\sa200\sl276\slmult1\f0\fs22\lang9 na\'efve r\'e9sum\'e9 \u8211? done\par
}
)rtf",
     u"na\u00efve r\u00e9sum\u00e9 \u2013 done\n"},

    {"Word",
     R"rtf({\rtf1\adeflang1025\ansi\ansicpg1252\uc1\adeff31507\deff0\stshfdbch31505\stshfloch31506\stshfhich31506\stshfbi31507\deflang1033\deflangfe2052\themelang1033\themelangfe2052\themelangcs0{\fonttbl{\f0\fbidi \froman\fcharset0\fprq2{\*\panose 02020603050405020304}Times New Roman;}{\f13\fbidi \fnil\fcharset134\fprq2{\*\panose 02010600030101010101}SimSun{\*\falt \'cb\'ce\'cc\'e5};}
{\fdbminor\f31505\fbidi \fnil\fcharset134\fprq2{\*\panose 02010600030101010101}SimSun{\*\falt \'cb\'ce\'cc\'e5};}}
{\colortbl;\red0\green0\blue0;\red5\green99\blue193;}{\*\defchp \f31506\fs22\kerning2 }{\stylesheet{\ql \li0\ri0\widctlpar\wrapdefault\aspalpha\aspnum\faauto\adjustright\rin0\lin0\itap0 \rtlch\fcs1 \af31507\afs22\alang1025 \ltrch\fcs0 \f31506\fs22\lang1033\langfe2052\kerning2\loch\f31506\hich\af31506\dbch\af31505\cgrid\langnp1033\langfenp2052 \snext0 \sqformat \spriority0 Normal;}}
{\*\rsidtbl \rsid1188927}{\info{\author Jane Doe}{\operator Jane Doe}{\creatim\yr2024\mo1\dy2\hr3\min4}}
{\header \pard\plain Page header text\par}{\footer \pard\plain Page footer text\par}
\pard\plain \ltrpar\ql \rtlch\fcs1 \af31507\afs22\alang1025 \ltrch\fcs0 \f31506\fs22\lang1033\langfe2052\loch\af31506\hich\af31506\dbch\af31505 {\rtlch\fcs1 \af31507 \ltrch\fcs0 \insrsid1188927 See }{\field{\*\fldinst {\rtlch\fcs1 \af31507 \ltrch\fcs0 \insrsid1188927  HYPERLINK "https://example.com/" }{\rtlch\fcs1 \af31507 \ltrch\fcs0 \insrsid1188927 {\*\datafield 00d0c9ea79f9bace118c8200aa004ba90b02000000}}}{\fldrslt {\rtlch\fcs1 \af31507 \ltrch\fcs0 \cs15\ul\cf2\insrsid1188927 the site}}}\sectd \ltrsect{\rtlch\fcs1 \af31507 \ltrch\fcs0 \insrsid1188927 .}{\*\bkmkstart mark}{\*\bkmkend mark}
\par {\rtlch\fcs1 \af31507 \ltrch\fcs0 \f13\insrsid1188927 \loch\af13\hich\af13\dbch\f13 \'d6\'d0\'ce\'c4}{\rtlch\fcs1 \af31507 \ltrch\fcs0 \insrsid1188927 \uc2\u20013\'d6\'d0 mixed}
\par {\*\shppict{\pict{\*\picprop}\picscalex100\picscaley100\pngblip
89504e470d0a1a0a0000000d49484452}}{\nonshppict{\pict\wmetafile8 0100090000}}{\pict\bin4 {}\}}After picture\cell next\cell\row
\par })rtf",
     u"See the site.\n\u4e2d\u6587\u4e2d mixed\nAfter picture\tnext\t\n\n"},
};

struct Case
{
    const char *rtf;
    const char16_t *expected;
};

// Control symbols, Unicode escapes and other details, each in a minimal document.
const Case details[] = {
    {R"({\rtf1 a\\b\{c\}d\~e\-f\_g})", u"a\\b{c}d\u00a0ef\u2011g"},
    {R"({\rtf1 \emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote})",
     u"\u2014\u2013\u2022\u2018\u2019\u201c\u201d"},
    {R"({\rtf1\uc1 \u-10179?\u-8704?})", u"\U0001F600"},
    {R"({\rtf1 {\uc5\u20320 ab}c})", u"\u4f60c"},
    {R"({\rtf1\uc2 \u20320\'c4\'e3 x})", u"\u4f60 x"},
    {R"({\rtf1\uc1 \u20320\par x})", u"\u4f60x"},
    {R"({\rtf1\mac \'d2x\'d3})", u"\u201cx\u201d"},
    {R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8\'e2\'e5\'f2})",
     u"\u041f\u0440\u0438\u0432\u0435\u0442"},
    {R"({\rtf1\ansi\ansicpg99999 caf\'e9})", u"caf\u00e9"},
    {R"({\rtf1 \par  two spaces})", u"\n two spaces"},
    {"{\\rtf1 line\\\r\nbreak}", u"line\nbreak"},
    {"  \n{\\rtf1 leading white space}", u"leading white space"},
    {R"({\rtf1 {\*\unknowndestination hidden}{\unknownword shown}})", u"shown"},
};

// Input that is cut short or broken gives what it holds, never a failure.
const Case malformed[] = {
    {"", u""},
    {"plain text, not RTF", u""},
    {"{\\rtf", u""},
    {"{\\rtf1 unclosed", u"unclosed"},
    {"{\\rtf1 a}}} b", u"a"},
    {"{\\rtf1 {{{a}", u"a"},
    {"{\\rtf1 x\\'4", u"x"},
    {"{\\rtf1 x\\'", u"x"},
    {"{\\rtf1 x\\", u"x"},
    {"{\\rtf1 x\\u", u"x"},
    {"{\\rtf1 x\\u-", u"x"},
    {"{\\rtf1 x\\'zz}", u"xzz"},
    {"{\\rtf1 \\bin999999 abc}", u""},
    {"{\\rtf1 \\bin-5 abc}", u"abc"},
    {"{\\rtf1 \\ucx99999999999999999999\\u99999999999999999999 ab}", nullptr},
    {"{\\rtf1 {\\fonttbl{\\f0\\fcharset134 x;}}\\f0 \\'c4}", nullptr},
};
} // namespace

TEST(RtfTextExtractor, ReadsDocumentsAsWordProcessorsWriteThem)
{
    for (const Document &document : documents) {
        EXPECT_EQ(RtfTextExtractor::plainText(QByteArrayView(document.rtf)),
                  QString::fromUtf16(document.expected))
            << document.name;
    }
}

TEST(RtfTextExtractor, ReadsControlSymbolsAndUnicodeEscapes)
{
    for (const Case &c : details)
        EXPECT_EQ(RtfTextExtractor::plainText(QByteArrayView(c.rtf)),
                  QString::fromUtf16(c.expected))
            << c.rtf;
}

TEST(RtfTextExtractor, SurvivesMalformedInput)
{
    for (const Case &c : malformed) {
        const QString text = RtfTextExtractor::plainText(QByteArrayView(c.rtf));
        if (c.expected) {
            EXPECT_EQ(text, QString::fromUtf16(c.expected)) << c.rtf;
        }
    }
    // Stray control bytes are not text.
    EXPECT_EQ(RtfTextExtractor::plainText(QByteArray("{\\rtf1 a\0b\x01}", 12)),
              QStringLiteral("ab"));
    // Deep nesting needs no recursion.
    const QByteArray deep = "{\\rtf1 " + QByteArray(200000, '{') + "deep";
    EXPECT_EQ(RtfTextExtractor::plainText(deep), QStringLiteral("deep"));
    // Every prefix of a real document reads without failing.
    const QByteArray word(documents[5].rtf);
    for (qsizetype length = 0; length <= word.size(); ++length)
        RtfTextExtractor::plainText(QByteArrayView(word).first(length));
}

TEST(RtfTextExtractor, BoundsTheWorkOfLargeOrDeepDocuments)
{
    {
        // Groups beyond the depth limit cost no memory of their own; their text still reads.
        StdoutCapture output;
        const QByteArray deep
            = "{\\rtf1 a" + QByteArray(5'000'000, '{') + "b" + QByteArray(5'000'000, '}') + "c}";
        EXPECT_EQ(RtfTextExtractor::plainText(deep), QStringLiteral("abc"));
        EXPECT_EQ(output.lines(),
                  QStringList {QStringLiteral("RTF nests groups deeper than 1024; deeper groups "
                                              "are read as part of the deepest one")});
    }
    StdoutCapture output;
    QByteArray large = "{\\rtf1 " + QByteArray(RtfTextExtractor::maxBytes, 'a');
    large.truncate(RtfTextExtractor::maxBytes + 1);
    EXPECT_EQ(RtfTextExtractor::plainText(large), QString());
    EXPECT_EQ(output.lines(),
              QStringList {QStringLiteral("RTF of 16777217 bytes is over the limit of 16777216 "
                                          "bytes; its text is not read")});
}
