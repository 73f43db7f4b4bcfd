#pragma once

#include "platform/text/TextRecognizer.h"

#include <map>

// A recognizer whose requests wait until the test completes them, in the order it chooses.
class FakeTextRecognizer final : public TextRecognizer
{
public:
    struct Request
    {
        QString key;
        QImage image;
        Priority priority;
        Completion completion;
    };

    bool supported = true;

    bool isSupported() const override { return supported; }

    RequestId recognize(const QString &key, const QImage &image, Priority priority,
                        Completion completion) override
    {
        const RequestId id = ++m_lastId;
        m_requests.emplace(id, Request {key, image, priority, std::move(completion)});
        return id;
    }

    void cancel(RequestId id) override { m_requests.erase(id); }

    // Requests neither completed nor cancelled, by id in the order they were made.
    const std::map<RequestId, Request> &pending() const { return m_requests; }

    // Runs the completion of a pending request with result; false when it is not pending.
    bool complete(RequestId id, const Result &result)
    {
        const auto found = m_requests.find(id);
        if (found == m_requests.end())
            return false;
        const Completion completion = std::move(found->second.completion);
        m_requests.erase(found);
        completion(result);
        return true;
    }

    static Result recognized(const QString &transcript)
    {
        Result result {Outcome::Recognized, {}, {}};
        for (const QString &line : transcript.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            result.text.lines.append(RecognizedLine {line, {}, {}});
        return result;
    }

private:
    RequestId m_lastId = 0;
    std::map<RequestId, Request> m_requests;
};
