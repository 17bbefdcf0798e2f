#include "platform/CaptureDeviceCatalog.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/ScratchLocations.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(CaptureDeviceCatalogTest, MicrophonesAreTheSourcesThatMonitorNoOutput) {
    const char* json = R"([
        {"name":"out.monitor","description":"Monitor of Speakers","monitor_source":"out",
         "properties":{"device.class":"monitor"}},
        {"name":"usb-mic","description":"USB <b>Microphone</b>","monitor_source":"",
         "properties":{"device.class":"sound"}},
        {"name":"odd.monitor","description":"Still a monitor","monitor_source":"",
         "properties":{"device.class":"monitor"}},
        {"name":"nameless","monitor_source":""},
        {"description":"no name"}
    ])";
    EXPECT_EQ(microphonesFromPactlJson(json),
              (std::vector<CaptureDeviceInfo>{{"usb-mic", "USB <b>Microphone</b>"},
                                              {"nameless", "nameless"}}));
    EXPECT_TRUE(microphonesFromPactlJson("not json").empty());
    EXPECT_TRUE(microphonesFromPactlJson("{}").empty());
}

// A PulseAudio server of this test's own, with a null output and a microphone made from its
// monitor, reached through PULSE_SERVER. Ended by its process id.
class PrivatePulseAudio {
public:
    explicit PrivatePulseAudio(const fs::path& folder) : m_socket(folder / "native") {
        m_pid = ::fork();
        if (m_pid == 0) {
            ::setenv("HOME", folder.c_str(), 1);
            ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
            const std::string socket = "module-native-protocol-unix socket=" + m_socket.string();
            ::execlp("pulseaudio", "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                     "--use-pid-file=no", "-L", socket.c_str(), "-L",
                     "module-null-sink sink_name=testsink", "-L",
                     "module-remap-source source_name=testmic master=testsink.monitor",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::setenv("PULSE_SERVER", ("unix:" + m_socket.string()).c_str(), 1);
    }
    ~PrivatePulseAudio() {
        ::unsetenv("PULSE_SERVER");
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    // Waits, with a limit, until the server answers.
    bool waitUntilUp(const CaptureDeviceCatalog& catalog) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (fs::exists(m_socket) && !catalog.availableMicrophones().empty()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

private:
    fs::path m_socket;
    pid_t m_pid = -1;
};

TEST(CaptureDeviceCatalogTest, ListsThePrivateServersMicrophoneAndNoMonitor) {
    foundation::testsupport::ScratchLocations scratch;
    const auto catalog = makeSystemCaptureDeviceCatalog();
    PrivatePulseAudio server(scratch.root());
    ASSERT_TRUE(server.waitUntilUp(*catalog)) << "pulseaudio did not start";
    const auto microphones = catalog->availableMicrophones();
    ASSERT_EQ(microphones.size(), 1u);
    EXPECT_EQ(microphones[0].uniqueID, "testmic");
}

TEST(CaptureDeviceCatalogTest, CamerasAreVideoCaptureNodes) {
    // The test machines have no camera: the list is empty, and never a node that can't capture.
    const auto cameras = makeSystemCaptureDeviceCatalog()->availableCameras();
    for (const auto& camera : cameras) EXPECT_FALSE(camera.uniqueID.empty());
    if (!fs::exists("/dev/video0")) EXPECT_TRUE(cameras.empty());
}

}  // namespace
}  // namespace platform
