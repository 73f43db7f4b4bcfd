/*
 * Runs one image's recognition. It fills the shared LineWork, starts a thread for each reader, and
 * on the calling thread watches the socket for a cancel request until every reader has returned.
 * Meanwhile it sends the layout phase first, and the recognition phase once a reader has set
 * work.reading. After joining the threads it sends any notice, then one outcome: cancelled wins
 * over failed, and otherwise it sends the answers in the lines' order followed by done.
 */
#include "ReaderPool.h"

#include "LineReader.h"
#include "LineWork.h"
#include "ReplyWriter.h"

#include <atomic>
#include <string>
#include <thread>

namespace protocol = RecognitionProtocol;

ReaderPool::ReaderPool(std::vector<LineReader *> readers)
    : m_readers(std::move(readers))
{ }

void ReaderPool::recognize(ImageRequest request)
{
    LineWork work;
    work.image = &request.pixels;
    work.width = request.width;
    work.lines = std::move(request.lines);
    work.answers.resize(work.lines.size());
    ReplyWriter::write(std::string(protocol::phase) + ' ' + protocol::layoutPhase + '\n');
    // Counts the readers still inside read(); when it reaches zero the watch loop ends.
    std::atomic<std::size_t> running {m_readers.size()};
    std::vector<std::thread> threads;
    for (std::size_t index = 0; index < m_readers.size(); ++index) {
        threads.emplace_back([this, &work, &running, index] {
            m_readers[index]->read(work);
            --running;
        });
    }
    bool reportedReading = false;
    // Each pass waits up to 20 ms for a request, so the loop ends at most about that long after
    // the last reader returns.
    while (running > 0) {
        if (RequestReader::cancelArrives(20))
            work.cancelled = true;
        if (!reportedReading && work.reading) {
            reportedReading = true;
            ReplyWriter::write(std::string(protocol::phase) + ' ' + protocol::recognitionPhase
                               + '\n');
        }
    }
    for (std::thread &thread : threads)
        thread.join();
    if (!work.notice.empty())
        ReplyWriter::write(std::string(protocol::notice) + ' ' + work.notice + '\n');
    if (work.cancelled) {
        ReplyWriter::write(std::string(protocol::cancelled) + '\n');
        return;
    }
    if (work.failed) {
        ReplyWriter::write(std::string(protocol::failed)
                           + " the engine could not read the image\n");
        return;
    }
    std::string answers;
    for (const std::string &answer : work.answers)
        answers += answer;
    ReplyWriter::write(answers + protocol::done + '\n');
}
