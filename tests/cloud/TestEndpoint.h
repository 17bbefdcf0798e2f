// The test upload endpoint (tests/cloud/endpoint.py) as a child process: HTTPS on 127.0.0.1
// with a certificate of its own, its requests read back from its log. Ended by its process id.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/Json.h"

namespace testing_support {

class TestEndpoint {
public:
    // `answers`: the JSON list endpoint.py takes, or "" for its default answers.
    explicit TestEndpoint(const std::filesystem::path& folder, const std::string& answers = "") : m_folder(folder) {
        std::filesystem::create_directories(folder);
        std::vector<std::string> arguments = {"python3", KC_CLOUD_ENDPOINT, folder.string()};
        if (!answers.empty()) {
            std::ofstream(folder / "answers.json") << answers;
            arguments.push_back((folder / "answers.json").string());
        }
        int output[2];
        if (pipe(output) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(output[1], STDOUT_FILENO);
            close(output[0]);
            close(output[1]);
            std::vector<char*> argv;
            for (auto& argument : arguments) argv.push_back(argument.data());
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        close(output[1]);
        FILE* reader = fdopen(output[0], "r");
        char line[1024] = {};
        if (reader && std::fgets(line, sizeof line, reader)) {
            std::istringstream words(line);
            words >> m_port >> m_certificate;
        }
        if (reader) std::fclose(reader);
    }
    ~TestEndpoint() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    TestEndpoint(const TestEndpoint&) = delete;
    TestEndpoint& operator=(const TestEndpoint&) = delete;

    [[nodiscard]] bool running() const { return m_port > 0; }
    [[nodiscard]] std::string base() const { return "https://127.0.0.1:" + std::to_string(m_port); }
    [[nodiscard]] const std::filesystem::path& certificate() const { return m_certificate; }

    // Every request logged so far, oldest first.
    [[nodiscard]] std::vector<foundation::json::Value> requests() const {
        std::vector<foundation::json::Value> out;
        std::ifstream log(m_folder / "requests.jsonl");
        for (std::string line; std::getline(log, line);) {
            if (auto value = foundation::json::parse(line)) out.push_back(*value);
        }
        return out;
    }

    // The value of a logged request's header, "" when absent.
    static std::string header(const foundation::json::Value& request, const std::string& name) {
        for (const auto& pair : request["headers"]) {
            if (pair[0].get<std::string>() == name) return pair[1].get<std::string>();
        }
        return "";
    }
    static bool hasHeader(const foundation::json::Value& request, const std::string& name) {
        for (const auto& pair : request["headers"]) {
            if (pair[0].get<std::string>() == name) return true;
        }
        return false;
    }

private:
    std::filesystem::path m_folder;
    std::filesystem::path m_certificate;
    int m_port = 0;
    pid_t m_pid = -1;
};

}  // namespace testing_support
