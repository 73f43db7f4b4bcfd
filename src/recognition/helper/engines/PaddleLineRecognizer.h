#pragma once

#include "LinePieces.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <opencv2/dnn.hpp>
#include <string>
#include <vector>

// PP-OCRv4's line recogniser (its "ch" model: Chinese characters, ASCII's and a space, read by a
// convolutional and attention network and a CTC decoding), run by OpenCV's DNN module on one line
// at a time: it reads Chinese characters at the sizes of UI text far better than Tesseract, which
// reads look-alikes. Its graph is the one rewritten at install time
// (scripts/rewrite-line-recognizer.py) to run at any width. The readers share it: one line is
// read at a time, on OpenCV's own threads.
class PaddleLineRecognizer
{
public:
    // A character read: its text (UTF-8), how sure of it the model is (0 to 1), and the columns
    // of the crop its steps cover, right exclusive.
    struct Character
    {
        std::string text;
        float score = 0;
        int left = 0;
        int right = 0;
    };

    // The names of the model's files in its folder.
    static constexpr const char *modelFile = "recognizer.onnx";
    static constexpr const char *charactersFile = "ppocr_keys_v1.txt";

    // Why the model's files in folder cannot be read (missing, or not the character list the
    // model reads); empty when they can. Checks them without loading the model.
    static std::string unreadable(const std::string &folder);

    // The recogniser of the model in folder; none, with why, when its files cannot be read or the
    // model does not load.
    static std::unique_ptr<PaddleLineRecognizer> load(const std::string &folder, std::string *why);

    // Reads pieces of a grey crop of a line (width * height bytes, row after row at stride, dark
    // text on a light background), at once: laid side by side in the model's input with a blank as
    // wide as the line is high between them (a piece past the widest input is left out). The
    // characters of each piece, in the crop's columns; none when the model fails.
    std::vector<std::vector<Character>> read(const unsigned char *pixels, int width, int height,
                                             std::size_t stride,
                                             const std::vector<LinePieces::Piece> &pieces);

    // The characters of the model's output, scores (steps rows of classes scores: the CTC blank,
    // then characters, then a space): the best class of each step, repeats and blanks dropped;
    // step s covers the columns from s * columnsPerStep.
    static std::vector<Character> decode(const float *scores, int steps, int classes,
                                         const std::vector<std::string> &characters,
                                         double columnsPerStep);

private:
    PaddleLineRecognizer() = default;

    std::mutex m_mutex;
    cv::dnn::Net m_net;
    // The model's characters after the blank, the space last.
    std::vector<std::string> m_characters;
};
