// A back-end module for the loader's tests: its table counts how often its entry was called.
#include <atomic>

struct TestBackendTable {
    std::atomic<int> entries{0};
};

extern "C" __attribute__((visibility("default"))) void* kestrelcapture_test_backend() {
    static TestBackendTable table;
    ++table.entries;
    return &table;
}
