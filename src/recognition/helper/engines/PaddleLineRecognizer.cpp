#include "PaddleLineRecognizer.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <opencv2/imgproc.hpp>
#include <unistd.h>

namespace {

// The model reads lines 48 pixels high, at least 320 wide, and gives a step for each 8 columns.
constexpr int modelHeight = 48;
constexpr int leastWidth = 320;
constexpr int columnsPerStep = 8;
// The characters of its list (one a line), before the space it adds; a line of the file is
// at most a few bytes, and the file some thirty kilobytes.
constexpr std::size_t characterCount = 6623;
constexpr std::size_t longestCharacter = 16;
// The widest line read at once, in the model's pixels (a longer one is cut): its time and memory
// grow with its width.
constexpr int widestLine = 8192;

std::string folderFile(const std::string &folder, const char *name)
{
    return folder + '/' + name;
}

// The characters of the list in path, one a line; none when it is not the model's.
std::vector<std::string> charactersIn(const std::string &path)
{
    std::ifstream in(path);
    std::vector<std::string> characters;
    std::string line;
    while (characters.size() <= characterCount && std::getline(in, line)) {
        if (line.empty() || line.size() > longestCharacter)
            return {};
        characters.push_back(line);
    }
    if (characters.size() != characterCount)
        return {};
    characters.emplace_back(" ");
    return characters;
}

} // namespace

std::string PaddleLineRecognizer::unreadable(const std::string &folder)
{
    if (::access(folderFile(folder, modelFile).c_str(), R_OK) != 0)
        return "no model " + folderFile(folder, modelFile);
    if (charactersIn(folderFile(folder, charactersFile)).empty())
        return "no list of its characters " + folderFile(folder, charactersFile);
    return {};
}

std::unique_ptr<PaddleLineRecognizer> PaddleLineRecognizer::load(const std::string &folder,
                                                                 std::string *why)
{
    if (std::string reason = unreadable(folder); !reason.empty()) {
        *why = std::move(reason);
        return nullptr;
    }
    std::unique_ptr<PaddleLineRecognizer> recognizer(new PaddleLineRecognizer);
    recognizer->m_characters = charactersIn(folderFile(folder, charactersFile));
    try {
        recognizer->m_net = cv::dnn::readNetFromONNX(folderFile(folder, modelFile));
    } catch (const cv::Exception &error) {
        *why = "its model does not load: " + error.msg;
        return nullptr;
    }
    if (recognizer->m_net.empty()) {
        *why = "its model does not load";
        return nullptr;
    }
    return recognizer;
}

std::vector<std::vector<PaddleLineRecognizer::Character>>
PaddleLineRecognizer::read(const unsigned char *pixels, int width, int height, std::size_t stride,
                           const std::vector<LinePieces::Piece> &pieces)
{
    std::vector<std::vector<Character>> read(pieces.size());
    if (width <= 0 || height <= 0 || pieces.empty())
        return read;
    const cv::Mat crop(height, width, CV_8U, const_cast<unsigned char *>(pixels), stride);
    const double scale = double(modelHeight) / height;
    // Where each piece lies in the model's input, a blank as wide as the line is high after it.
    std::vector<int> offsets;
    int inputWidth = 0;
    for (const LinePieces::Piece &piece : pieces) {
        const int scaled = std::max(1, int(std::lround((piece.right - piece.left) * scale)));
        if (inputWidth + scaled > widestLine)
            break;
        offsets.push_back(inputWidth);
        inputWidth += scaled + modelHeight;
    }
    inputWidth = std::max(leastWidth, inputWidth - modelHeight);
    // The background (the lightest grey of the crop) around and between the pieces.
    double lightest = 255;
    cv::minMaxLoc(crop, nullptr, &lightest);
    cv::Mat laid(modelHeight, inputWidth, CV_8U, cv::Scalar(lightest));
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        const LinePieces::Piece &piece = pieces[i];
        const int scaled = std::max(1, int(std::lround((piece.right - piece.left) * scale)));
        cv::resize(crop(cv::Rect(piece.left, 0, piece.right - piece.left, height)),
                   laid(cv::Rect(offsets[i], 0, scaled, modelHeight)),
                   cv::Size(scaled, modelHeight), 0, 0, cv::INTER_LINEAR);
    }
    // (x / 255 - 0.5) / 0.5 on each of three channels alike.
    cv::Mat plane;
    laid.convertTo(plane, CV_32F, 2.0 / 255, -1.0);
    const int shape[] = {1, 3, modelHeight, inputWidth};
    cv::Mat input(4, shape, CV_32F);
    for (int channel = 0; channel < 3; ++channel)
        plane.copyTo(cv::Mat(modelHeight, inputWidth, CV_32F, input.ptr<float>(0, channel)));
    cv::Mat output;
    try {
        const std::lock_guard lock(m_mutex);
        m_net.setInput(input);
        output = m_net.forward().clone();
    } catch (const cv::Exception &) {
        return read;
    }
    if (output.dims != 3 || output.size[2] != int(m_characters.size()) + 1)
        return read;
    // Each character goes to the piece its middle lies in, in the crop's columns; none read in
    // the blanks counts.
    for (Character &character : decode(output.ptr<float>(0), output.size[1], output.size[2],
                                       m_characters, columnsPerStep)) {
        const int middle = (character.left + character.right) / 2;
        for (std::size_t i = 0; i < offsets.size(); ++i) {
            const LinePieces::Piece &piece = pieces[i];
            if (middle < offsets[i]
                || middle >= offsets[i] + int(std::lround((piece.right - piece.left) * scale)))
                continue;
            const auto column = [&](int x) {
                return std::clamp(piece.left + int(std::lround((x - offsets[i]) / scale)),
                                  piece.left, piece.right);
            };
            character.left = column(character.left);
            character.right = column(character.right);
            read[i].push_back(std::move(character));
            break;
        }
    }
    return read;
}

std::vector<PaddleLineRecognizer::Character>
PaddleLineRecognizer::decode(const float *scores, int steps, int classes,
                             const std::vector<std::string> &characters, double columnsPerStep)
{
    std::vector<Character> read;
    int last = 0;
    for (int step = 0; step < steps; ++step) {
        const float *row = scores + std::size_t(step) * std::size_t(classes);
        const int best = int(std::max_element(row, row + classes) - row);
        const int right = int(std::lround((step + 1) * columnsPerStep));
        if (best == last && best != 0) {
            read.back().right = right;
            read.back().score = std::max(read.back().score, row[best]);
        } else if (best != 0 && std::size_t(best) <= characters.size()) {
            read.push_back({characters[std::size_t(best) - 1], row[best],
                            int(std::lround(step * columnsPerStep)), right});
        }
        last = best;
    }
    return read;
}
