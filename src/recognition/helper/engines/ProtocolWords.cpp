/*
 * Splits a reading into rows, each keeping its newline. A row opening with the protocol's word tag
 * and a space starts a Word: four box numbers, a confidence, then the rest of the row as its text.
 * The rows after it, up to the next word row, are added to that word's block, and those opening
 * with the symbol tag also add a Symbol that carries the word's confidence. Rows before the first
 * word row, or after a word row that fails to parse, are dropped.
 */
#include "ProtocolWords.h"

#include "recognition/RecognitionProtocol.h"

#include <charconv>
#include <string_view>

namespace {

namespace protocol = RecognitionProtocol;

// Parses the field up to the next space as an int and consumes it with its space: "3 4 hi" gives 3
// and leaves "4 hi"; a last field with no space consumes all the text.
bool takeNumber(std::string_view *text, int *number)
{
    const std::size_t space = text->find(' ');
    const std::string_view field = text->substr(0, space);
    if (std::from_chars(field.data(), field.data() + field.size(), *number).ec != std::errc())
        return false;
    text->remove_prefix(space == std::string_view::npos ? text->size() : space + 1);
    return true;
}

bool takeBox(std::string_view *text, ProtocolWords::Box *box)
{
    return takeNumber(text, &box->left) && takeNumber(text, &box->top)
        && takeNumber(text, &box->right) && takeNumber(text, &box->bottom);
}

} // namespace

namespace ProtocolWords {

std::vector<Word> of(const std::string &reading)
{
    std::vector<Word> words;
    // Whether the rows read last belong to a word that parsed.
    bool inWord = false;
    std::string_view rest = reading;
    while (!rest.empty()) {
        const std::size_t feed = rest.find('\n');
        const std::string_view row
            = rest.substr(0, feed == std::string_view::npos ? feed : feed + 1);
        rest.remove_prefix(row.size());
        std::string_view line = row.substr(0, feed == std::string_view::npos ? row.size() : feed);
        if (line.starts_with(protocol::word + std::string(" "))) {
            line.remove_prefix(line.find(' ') + 1);
            Word word;
            inWord = takeBox(&line, &word.box) && takeNumber(&line, &word.confidence);
            if (!inWord)
                continue;
            word.text = std::string(line);
            word.block = std::string(row);
            words.push_back(std::move(word));
            continue;
        }
        if (!inWord)
            continue;
        // Safe only because inWord turns true just after a push.
        Word &word = words.back();
        word.block += row;
        if (line.starts_with(protocol::symbol + std::string(" "))) {
            line.remove_prefix(line.find(' ') + 1);
            Symbol symbol;
            if (takeBox(&line, &symbol.box)) {
                symbol.text = std::string(line);
                symbol.wordConfidence = word.confidence;
                word.symbols.push_back(std::move(symbol));
            }
        }
    }
    return words;
}

} // namespace ProtocolWords
