#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/Http.h"

namespace platform {

// An HTTP client in memory: keeps every request (with the bytes of a file body as they were
// when sent), reports the progress steps a test sets, and answers from a script, in order (the
// last answer repeats; with none, a 200 with an empty body).
class FakeHttp final : public Http {
public:
    struct Sent {
        HttpRequest request;
        std::string bodyBytes;  // the file's bytes for a file body, else the memory body
    };

    std::expected<HttpResponse, HttpError> send(const HttpRequest& request, const HttpProgress& progress,
                                                const foundation::CancellationToken& cancel) override;

    void answer(std::expected<HttpResponse, HttpError> answer);
    // Reported before each answer, in order: (sent, expected).
    void setProgressSteps(std::vector<std::pair<std::int64_t, std::int64_t>> steps);

    [[nodiscard]] std::vector<Sent> sent() const;

private:
    mutable std::mutex m_mutex;
    std::deque<std::expected<HttpResponse, HttpError>> m_answers;
    std::vector<std::pair<std::int64_t, std::int64_t>> m_steps;
    std::vector<Sent> m_sent;
};

}  // namespace platform
