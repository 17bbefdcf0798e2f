#include "platform/fake/FakeHttp.h"

#include <fstream>
#include <iterator>

namespace platform {

std::expected<HttpResponse, HttpError> FakeHttp::send(const HttpRequest& request, const HttpProgress& progress,
                                                      const foundation::CancellationToken& cancel) {
    Sent sent{request, request.body};
    if (request.bodyFile) {
        std::ifstream in(*request.bodyFile, std::ios::binary);
        if (!in) return std::unexpected(HttpError{HttpError::Kind::unreadableFile, "The file to send could not be read."});
        sent.bodyBytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<std::pair<std::int64_t, std::int64_t>> steps;
    std::expected<HttpResponse, HttpError> answer = HttpResponse{200, ""};
    {
        const std::lock_guard lock(m_mutex);
        m_sent.push_back(std::move(sent));
        steps = m_steps;
        if (!m_answers.empty()) {
            answer = m_answers.front();
            if (m_answers.size() > 1) m_answers.pop_front();
        }
    }
    for (const auto& [done, expected] : steps) {
        if (cancel.isCancelled()) break;
        if (progress) progress(done, expected);
    }
    if (cancel.isCancelled()) return std::unexpected(HttpError{HttpError::Kind::cancelled, "cancelled"});
    return answer;
}

void FakeHttp::answer(std::expected<HttpResponse, HttpError> answer) {
    const std::lock_guard lock(m_mutex);
    m_answers.push_back(std::move(answer));
}

void FakeHttp::setProgressSteps(std::vector<std::pair<std::int64_t, std::int64_t>> steps) {
    const std::lock_guard lock(m_mutex);
    m_steps = std::move(steps);
}

std::vector<FakeHttp::Sent> FakeHttp::sent() const {
    const std::lock_guard lock(m_mutex);
    return m_sent;
}

}  // namespace platform
