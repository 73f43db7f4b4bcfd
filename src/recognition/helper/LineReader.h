#pragma once

struct LineWork;

// A reader of the lines of an image, running on a thread of its own beside the others of the
// helper's pool (ReaderPool): an engine of the helper (engines/) gives the pool one per thread.
class LineReader
{
public:
    virtual ~LineReader() = default;

    // Reads the lines of work no other reader has taken, one at a time (lines differ much in how
    // long they take), each into its answer, until none is left or the work is cancelled. Sets
    // work.reading once the engine reads, and work.failed when it could not read a line.
    virtual void read(LineWork &work) = 0;
};
