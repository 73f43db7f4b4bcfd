#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <string>
#include <sys/types.h>

// The helper program that runs the recognition engine (larkspool-text-recognizer), seen from
// Larkspool: started when needed, spoken to over a socket (RecognitionProtocol.h), killed at
// will. The engine runs on one core. Used by one thread at a time; every wait can be cut short
// through a descriptor that becomes readable. The helper's end is noticed the moment it comes,
// by the process itself (not only by its socket, which something it left behind may hold open),
// and the ended helper is reaped at once.
class TextRecognitionProcess
{
public:
    enum class Read
    {
        line,
        woken,
        timedOut,
        ended
    };

    TextRecognitionProcess(QString program, QStringList languages);
    ~TextRecognitionProcess();
    TextRecognitionProcess(const TextRecognitionProcess &) = delete;
    TextRecognitionProcess &operator=(const TextRecognitionProcess &) = delete;

    // The helper installed beside the running program, else the one of this build.
    static QString defaultProgram();

    // Starts the helper; false, with the reason in errorString(), when it cannot be started.
    bool start();
    bool isRunning() const { return m_pid > 0; }
    // Ends the helper at once.
    void kill();
    QString errorString() const { return m_error; }

    // Writes all of data; false when the helper is gone.
    bool write(const void *data, std::size_t size);
    // Waits for the helper's next line (without its line feed) until deadline, or until
    // wakeDescriptor becomes readable. The helper is gone after ended, or after a line longer
    // than the protocol allows (it is killed).
    Read readLine(std::string *line, int wakeDescriptor,
                  std::chrono::steady_clock::time_point deadline);
    // Waits while the helper has nothing to do, until deadline or until wakeDescriptor becomes
    // readable (woken), or until the helper ends (ended: it is reaped and gone). Whatever the
    // helper says meanwhile is kept for readLine.
    Read waitWhileIdle(int wakeDescriptor, std::chrono::steady_clock::time_point deadline);

private:
    enum class Wait
    {
        readable,
        woken,
        timedOut,
        ended
    };
    // Waits until the socket is readable, wakeDescriptor is, the deadline passes or the helper
    // ends.
    Wait wait(int wakeDescriptor, std::chrono::steady_clock::time_point deadline);
    // Reads what the socket holds into the buffer; false when the helper is gone (it is killed).
    bool receive(int flags);
    // Ends the helper when it has sent more than a line can hold without ending it.
    bool endedForTooLongALine();
    void ended();

    const QString m_program;
    const QStringList m_languages;
    pid_t m_pid = 0;
    // Readable once the helper has ended; -1 where the system offers none.
    int m_processDescriptor = -1;
    int m_socket = -1;
    std::string m_buffer;
    QString m_error;
};
