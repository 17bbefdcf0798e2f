// A PulseAudio server of the test program's own: a null output "speakers" (the default, so
// its monitor is the system sound) and a microphone "testmic" that hears the same output.
// It runs in a temporary runtime folder, clients reach it through PULSE_SERVER, and it is
// ended by its process id. running() is false when it could not start (no pulseaudio).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/WaitUntil.h"

extern char** environ;

namespace testing_support {

class PrivateSoundServer {
public:
    // `exactFloat`: the output keeps 32-bit float samples and never rewinds, so its monitor
    // hears exactly what was played (a rewinding output lost the start of what it played).
    enum class Output { standard, exactFloat };

    explicit PrivateSoundServer(Output output = Output::standard)
    {
        char folder[] = "/tmp/kc-sound-XXXXXX";
        if (!mkdtemp(folder)) return;
        m_folder = folder;
        const std::string socket = (m_folder / "native").string();
        const std::string runtime = "XDG_RUNTIME_DIR=" + m_folder.string();
        const std::string home = "HOME=" + m_folder.string();
        std::vector<std::string> arguments = {
            "pulseaudio", "--daemonize=no", "-n", "--exit-idle-time=-1", "--use-pid-file=false",
            "--log-level=error", "--disable-shm=true",
            "--load=module-native-protocol-unix socket=" + socket,
            output == Output::exactFloat
                ? "--load=module-null-sink sink_name=speakers format=float32le rate=48000 channels=2 norewinds=1"
                : "--load=module-null-sink sink_name=speakers rate=48000",
            "--load=module-remap-source master=speakers.monitor source_name=testmic"};
        std::vector<std::string> environment = {runtime, home, "PATH=/usr/bin:/bin"};
        m_pid = spawn(arguments, environment);
        if (m_pid <= 0) return;
        setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
        // Waits (at most 10 s) for the server to take connections, or to end.
        bool ended = false;
        waitUntil(
            [&] {
                ended = waitpid(m_pid, nullptr, WNOHANG) == m_pid;
                m_running = !ended && accepts(socket);
                return ended || m_running;
            },
            std::chrono::seconds(10));
        if (ended) m_pid = -1;
        // A null output with nothing playing renders in blocks of seconds, and its monitor
        // hears them late; endless quiet played at low latency keeps it rendering as a
        // sound card does.
        if (m_running)
            m_silence = spawn({"pacat", "--playback", "--raw", "--device=speakers",
                               "--format=float32le", "--rate=48000", "--channels=2",
                               "--latency-msec=10"},
                              inheritedEnvironment(), "/dev/zero");
    }

    ~PrivateSoundServer()
    {
        for (pid_t player : m_players) waitpid(player, nullptr, 0);
        if (m_silence > 0) {
            kill(m_silence, SIGTERM);
            waitpid(m_silence, nullptr, 0);
        }
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        unsetenv("PULSE_SERVER");
        std::error_code ignored;
        if (!m_folder.empty()) std::filesystem::remove_all(m_folder, ignored);
    }
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

    [[nodiscard]] bool running() const { return m_running; }

    // Plays interleaved 48 kHz stereo float samples on "speakers", in the background.
    void play(const std::vector<float>& samples)
    {
        const auto file = m_folder / ("sound" + std::to_string(m_players.size()) + ".raw");
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(samples.data()),
                   std::streamsize(samples.size() * sizeof(float)));
        const pid_t player = spawn({"pacat", "--playback", "--raw", "--device=speakers",
                                    "--format=float32le", "--rate=48000", "--channels=2",
                                    "--latency-msec=10"},
                                   inheritedEnvironment(), file.string());
        if (player > 0) m_players.push_back(player);
    }

    // `seconds` of a 440 Hz tone at `level`, stereo.
    static std::vector<float> tone(double seconds, float level)
    {
        std::vector<float> samples(std::size_t(seconds * 48000) * 2);
        for (std::size_t i = 0; i < samples.size() / 2; ++i)
            samples[2 * i] = samples[2 * i + 1] =
                level * float(std::sin(2 * M_PI * 440 * double(i) / 48000));
        return samples;
    }

private:
    static std::vector<std::string> inheritedEnvironment()
    {
        std::vector<std::string> environment;
        for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
        return environment;
    }

    static pid_t spawn(const std::vector<std::string>& arguments,
                       const std::vector<std::string>& environment, const std::string& input = {})
    {
        std::vector<char*> argv;
        for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (const auto& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        if (!input.empty())
            posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
        pid_t pid = -1;
        if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    static bool accepts(const std::string& path)
    {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0) return false;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        const bool connected =
            connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        close(fd);
        return connected;
    }

    std::filesystem::path m_folder;
    pid_t m_pid = -1;
    pid_t m_silence = -1;
    bool m_running = false;
    std::vector<pid_t> m_players;
};

}  // namespace testing_support
