#include "RtfTextExtractor.h"

#include "platform/core/Log.h"

#include <QHash>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace {
// This is the document's page until a document-level control word changes it. It is also the
// converter used when a page has no known name.
constexpr int defaultCodePage = 1252;

// The converter name of a Windows or Mac code page, as RTF numbers them.
QByteArray converterName(int codePage)
{
    // This range maps directly, e.g. 1251 gives "windows-1251".
    if (codePage >= 1250 && codePage <= 1258)
        return "windows-" + QByteArray::number(codePage);
    switch (codePage) {
    case 437:
    case 850:
    case 852:
    case 866:
        return "IBM" + QByteArray::number(codePage);
    case 874:
        return "windows-874";
    case 932:
        return "Shift_JIS";
    case 936:
        return "GBK";
    case 949:
        return "windows-949";
    case 950:
        return "Big5";
    case 10000:
        return "macintosh";
    case 54936:
        return "GB18030";
    case 65001:
        return "UTF-8";
    default:
        // An empty name makes decoder() use the default page's converter.
        return {};
    }
}

// The code page of a font character set (\fcharsetN); 0 when the set names none of its own
// (ANSI, default, symbol), so the document's code page applies.
int codePageForCharset(int charset)
{
    // Only character sets with a page of their own map to one, e.g. \fcharset204 gives 1251.
    switch (charset) {
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 255:
        return 437;
    default:
        return 0;
    }
}

// Destinations whose content is not document text, sorted. The font table and every "\*"
// destination are skipped too.
constexpr std::array<std::string_view, 29> skippedDestinations {
    "bkmkend",
    "bkmkstart",
    "colorschememapping",
    "colortbl",
    "datastore",
    "filetbl",
    "fldinst",
    "footer",
    "footerf",
    "footerl",
    "footerr",
    "footnote",
    "header",
    "headerf",
    "headerl",
    "headerr",
    "info",
    "latentstyles",
    "listoverridetable",
    "listtable",
    "nonshppict",
    "objdata",
    "pict",
    "revtbl",
    "stylesheet",
    "tc",
    "themedata",
    "xe",
    "xmlnstbl",
};

// binary_search needs skippedDestinations to stay sorted; an entry out of order could be missed.
bool isSkippedDestination(std::string_view word)
{
    return std::binary_search(skippedDestinations.begin(), skippedDestinations.end(), word);
}

// The character a control word stands for; a null character for every other word.
QChar characterForWord(std::string_view word)
{
    // Table cells become tabs. Paragraph, line, row, page and section ends become newlines. The
    // other words map to single typographic characters.
    static constexpr std::pair<std::string_view, char16_t> characters[] {
        {"tab", u'\t'},           {"cell", u'\t'},        {"nestcell", u'\t'},
        {"par", u'\n'},           {"line", u'\n'},        {"sect", u'\n'},
        {"page", u'\n'},          {"row", u'\n'},         {"nestrow", u'\n'},
        {"emdash", u'\u2014'},    {"endash", u'\u2013'},  {"bullet", u'\u2022'},
        {"lquote", u'\u2018'},    {"rquote", u'\u2019'},  {"ldblquote", u'\u201C'},
        {"rdblquote", u'\u201D'}, {"emspace", u'\u2003'}, {"enspace", u'\u2002'},
        {"qmspace", u'\u2005'},   {"zwj", u'\u200D'},     {"zwnj", u'\u200C'},
        {"ltrmark", u'\u200E'},   {"rtlmark", u'\u200F'},
    };
    for (const auto &[name, character] : characters) {
        if (name == word)
            return QChar(character);
    }
    return QChar();
}

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

// -1 marks a character that is not a hex digit, which ends a "\'" escape early.
int hexValue(char c)
{
    if (isAsciiDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Holds the whole reading state: the position in the data, the group stack, the font code pages,
// the pending undecoded bytes, the fallback counter and the text built so far.
class RtfReader
{
public:
    explicit RtfReader(QByteArrayView data)
        : m_data(data)
    { }

    QString read();

private:
    struct Group
    {
        bool skipped = false;
        bool fontTable = false;
        int unicodeSkip = 1;
        int font = -1;
    };

    bool atEnd() const { return m_pos >= m_data.size(); }
    Group &group() { return m_groups.back(); }

    void openGroup();
    void readControl();
    void controlWord(std::string_view word, std::optional<int> parameter);
    // Drops one character of a "\uN" fallback; true when it was dropped.
    bool consumeFallback();
    void appendByte(char byte);
    void appendCharacter(QChar character);
    void flushBytes();
    int currentCodePage() const;
    QStringDecoder &decoder(int codePage);

    QByteArrayView m_data;
    qsizetype m_pos = 0;
    std::vector<Group> m_groups;
    // Groups opened beyond the depth limit: they share the state of the deepest one kept.
    qsizetype m_groupsBeyondLimit = 0;
    int m_documentCodePage = defaultCodePage;
    int m_defaultFont = -1;
    int m_fontBeingDefined = -1;
    // Font number to code page, filled from \fcharset and \cpg inside the font table.
    QHash<int, int> m_fontCodePages;
    int m_pendingFallback = 0;
    // Bytes not yet decoded, all in m_pendingCodePage.
    QByteArray m_pendingBytes;
    int m_pendingCodePage = defaultCodePage;
    // One decoder per requested page, built on first use and reused. Each one is stateless, so
    // every flush decodes on its own.
    std::map<int, QStringDecoder> m_decoders;
    QString m_text;
};

QString RtfReader::read()
{
    // A base group with default state, which the document's first group copies.
    m_groups.push_back(Group());
    while (!atEnd()) {
        const char c = m_data[m_pos];
        switch (c) {
        case '{':
            ++m_pos;
            m_pendingFallback = 0;
            openGroup();
            break;
        case '}':
            ++m_pos;
            m_pendingFallback = 0;
            // A brace closing a group opened beyond the limit only lowers the counter, and the
            // deepest kept group stays on the stack.
            if (m_groupsBeyondLimit > 0) {
                --m_groupsBeyondLimit;
                break;
            }
            m_groups.pop_back();
            if (m_groups.empty()) {
                // The document's outermost group is closed: whatever follows is not part of it.
                flushBytes();
                return m_text;
            }
            break;
        case '\\':
            ++m_pos;
            readControl();
            break;
        // Raw line breaks in RTF source are formatting, not text; a backslash before one is
        // handled in readControl.
        case '\r':
        case '\n':
            ++m_pos;
            break;
        default:
            ++m_pos;
            if (consumeFallback())
                break;
            // Control bytes below 0x20, except tab, are not text.
            if (static_cast<unsigned char>(c) >= 0x20 || c == '\t')
                appendByte(c);
            break;
        }
    }
    flushBytes();
    return m_text;
}

void RtfReader::openGroup()
{
    // The size includes the base group, so the stack holds at most maxGroupDepth + 1 groups.
    if (qsizetype(m_groups.size()) <= RtfTextExtractor::maxGroupDepth) {
        m_groups.push_back(group());
        return;
    }
    // A line is logged only when the counter rises from zero, not for every group past the limit.
    if (m_groupsBeyondLimit++ == 0)
        logLine(QStringLiteral("RTF nests groups deeper than %1; deeper groups are read as part of "
                               "the deepest one")
                    .arg(RtfTextExtractor::maxGroupDepth));
}

void RtfReader::readControl()
{
    if (atEnd())
        return;
    const char c = m_data[m_pos];
    if (isAsciiLetter(c)) {
        const qsizetype start = m_pos;
        // e.g. "\fcharset204 " reads the word "fcharset" and the parameter 204, and then consumes
        // the single delimiting space.
        while (!atEnd() && isAsciiLetter(m_data[m_pos]))
            ++m_pos;
        const std::string_view word(m_data.data() + start, static_cast<size_t>(m_pos - start));
        std::optional<int> parameter;
        const bool negative = !atEnd() && m_data[m_pos] == '-';
        if (negative)
            ++m_pos;
        if (!atEnd() && isAsciiDigit(m_data[m_pos])) {
            qint64 value = 0;
            while (!atEnd() && isAsciiDigit(m_data[m_pos])) {
                value = std::min<qint64>(value * 10 + (m_data[m_pos] - '0'),
                                         std::numeric_limits<int>::max());
                ++m_pos;
            }
            parameter = static_cast<int>(negative ? -value : value);
        }
        // One space after a control word is its delimiter, not text.
        if (!atEnd() && m_data[m_pos] == ' ')
            ++m_pos;
        controlWord(word, parameter);
        return;
    }
    ++m_pos;
    if (c == '\'') {
        // Two hex digits; an escape cut short gives nothing.
        int byte = 0;
        int digits = 0;
        // Reads at most two hex digits, so a "\'4" followed by a non-hex character yields one
        // digit and adds no byte.
        for (; digits < 2 && !atEnd() && hexValue(m_data[m_pos]) >= 0; ++digits, ++m_pos)
            byte = byte * 16 + hexValue(m_data[m_pos]);
        if (!consumeFallback() && digits == 2)
            appendByte(static_cast<char>(byte));
        return;
    }
    // Every other control symbol also counts as one fallback character.
    if (consumeFallback())
        return;
    switch (c) {
    case '*':
        // "\*" skips the rest of this group, whatever destination word follows.
        group().skipped = true;
        break;
    case '\\':
    case '{':
    case '}':
        // Escaped braces and backslashes are literal text bytes.
        appendByte(c);
        break;
    case '~':
        appendCharacter(QChar(0x00A0));
        break;
    case '_':
        appendCharacter(QChar(0x2011));
        break;
    case '\r':
    case '\n':
        // A backslash before a raw line break is a paragraph break.
        appendCharacter(u'\n');
        break;
    default:
        // "\-" (optional hyphen), "\:" (index entry) and unknown symbols show nothing.
        break;
    }
}

void RtfReader::controlWord(std::string_view word, std::optional<int> parameter)
{
    // \bin is handled before the fallback test, so its bytes are always jumped over. A missing or
    // negative length skips nothing, and the jump stops at the end of the data.
    if (word == "bin") {
        // Raw bytes follow, never read as text.
        const qsizetype length = std::max(0, parameter.value_or(0));
        m_pos += std::min(length, m_data.size() - m_pos);
        return;
    }
    // Every other control word counts as one fallback character.
    if (consumeFallback())
        return;
    Group &current = group();
    if (word == "u") {
        if (parameter) {
            appendCharacter(QChar(static_cast<char16_t>(*parameter)));
            m_pendingFallback = current.unicodeSkip;
        }
    } else if (word == "uc") {
        current.unicodeSkip = std::max(0, parameter.value_or(1));
    } else if (word == "f") {
        // Inside the font table, \fN starts defining font N; elsewhere it selects font N for this
        // group.
        if (current.fontTable)
            m_fontBeingDefined = parameter.value_or(-1);
        else
            current.font = parameter.value_or(-1);
    } else if (word == "fcharset") {
        const int codePage = codePageForCharset(parameter.value_or(0));
        // A character set without a page of its own leaves the font on the document's page.
        if (current.fontTable && codePage != 0)
            m_fontCodePages.insert(m_fontBeingDefined, codePage);
    } else if (word == "cpg") {
        if (current.fontTable && parameter)
            m_fontCodePages.insert(m_fontBeingDefined, *parameter);
    } else if (word == "deff") {
        // The \deff font applies to groups that never select a font.
        m_defaultFont = parameter.value_or(-1);
    } else if (word == "ansicpg") {
        if (parameter)
            m_documentCodePage = *parameter;
    } else if (word == "ansi") {
        m_documentCodePage = 1252;
    } else if (word == "mac") {
        m_documentCodePage = 10000;
    } else if (word == "pc") {
        m_documentCodePage = 437;
    } else if (word == "pca") {
        m_documentCodePage = 850;
    } else if (word == "fonttbl") {
        // The font table is read for its code pages, but its font names are not added as text.
        current.fontTable = true;
        current.skipped = true;
    } else if (isSkippedDestination(word)) {
        current.skipped = true;
    } else if (const QChar character = characterForWord(word); !character.isNull()) {
        appendCharacter(character);
    }
}

bool RtfReader::consumeFallback()
{
    if (m_pendingFallback <= 0)
        return false;
    --m_pendingFallback;
    return true;
}

int RtfReader::currentCodePage() const
{
    // With no font selected and no \deff, -1 is looked up, finds no entry, and the document's page
    // applies.
    const int font = m_groups.back().font >= 0 ? m_groups.back().font : m_defaultFont;
    return m_fontCodePages.value(font, m_documentCodePage);
}

void RtfReader::appendByte(char byte)
{
    if (group().skipped)
        return;
    const int codePage = currentCodePage();
    // Bytes from different pages are decoded apart, so a font change flushes first. Bytes in one
    // page stay together, so both halves of a double-byte Shift_JIS character decode as one.
    if (!m_pendingBytes.isEmpty() && codePage != m_pendingCodePage)
        flushBytes();
    m_pendingCodePage = codePage;
    m_pendingBytes.append(byte);
}

void RtfReader::appendCharacter(QChar character)
{
    if (group().skipped)
        return;
    // Flushing first keeps the pending bytes ahead of this character in the text.
    flushBytes();
    m_text.append(character);
}

void RtfReader::flushBytes()
{
    if (m_pendingBytes.isEmpty())
        return;
    m_text.append(decoder(m_pendingCodePage)(m_pendingBytes));
    m_pendingBytes.clear();
}

QStringDecoder &RtfReader::decoder(int codePage)
{
    auto found = m_decoders.find(codePage);
    if (found != m_decoders.end())
        return found->second;
    // An unknown page falls back to the 1252 converter, or to Latin-1 when that is not available.
    // The map is still keyed by the requested page, so each fallback is built only once.
    QByteArray name = converterName(codePage);
    if (name.isEmpty())
        name = converterName(defaultCodePage);
    QStringDecoder decoder(name.constData(), QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringConverter::Latin1, QStringConverter::Flag::Stateless);
    return m_decoders.emplace(codePage, std::move(decoder)).first->second;
}
} // namespace

QString RtfTextExtractor::plainText(QByteArrayView rtf)
{
    // The size is checked on the raw data, leading white space included.
    if (rtf.size() > maxBytes) {
        logLine(
            QStringLiteral("RTF of %1 bytes is over the limit of %2 bytes; its text is not read")
                .arg(rtf.size())
                .arg(maxBytes));
        return QString();
    }
    qsizetype start = 0;
    // White space before the signature is allowed and skipped.
    while (start < rtf.size() && QChar::isSpace(static_cast<unsigned char>(rtf[start])))
        ++start;
    const QByteArrayView document = rtf.sliced(start);
    // The signature is compared exactly, so "{\RTF" is rejected.
    if (!document.startsWith("{\\rtf"))
        return QString();
    return RtfReader(document).read();
}
