#pragma once

#include <atomic>
#include <cstring>
#include <vector>

#include "platform/GpuCompute.h"

namespace platform {

// A compute device in memory that runs no kernels: copies move bytes, dispatches are counted,
// and every run succeeds until `failingFromRun` (counted from 1 over the device's life), then
// fails. Kernels are accepted unless `rejectsKernels`.
class FakeGpuComputeDevice final : public GpuComputeDevice {
public:
    std::atomic<int> failingFromRun{0};  // 0: never fails
    std::atomic<bool> rejectsKernels{false};

    [[nodiscard]] int runs() const { return m_runs; }
    [[nodiscard]] int dispatches() const { return m_dispatches; }

    std::string name() const override { return "Fake compute device"; }
    std::unique_ptr<GpuBuffer> makeBuffer(GpuBufferKind kind, std::size_t bytes) override {
        if (bytes == 0) return nullptr;
        return std::make_unique<Buffer>(kind, bytes);
    }
    std::unique_ptr<GpuKernel> makeKernel(std::span<const std::uint32_t> spirv, int bufferCount, std::size_t) override {
        if (rejectsKernels || spirv.empty() || bufferCount < 1) return nullptr;
        return std::make_unique<GpuKernel>();
    }
    std::unique_ptr<GpuCommands> makeCommands() override { return std::make_unique<Commands>(*this); }

private:
    class Buffer final : public GpuBuffer {
    public:
        Buffer(GpuBufferKind kind, std::size_t bytes) : m_kind(kind), m_bytes(bytes) {}
        std::size_t size() const override { return m_bytes.size(); }
        std::byte* mapped() override { return m_kind == GpuBufferKind::staging ? m_bytes.data() : nullptr; }
        std::vector<std::byte>& bytes() { return m_bytes; }

    private:
        GpuBufferKind m_kind;
        std::vector<std::byte> m_bytes;
    };

    class Commands final : public GpuCommands {
    public:
        explicit Commands(FakeGpuComputeDevice& device) : m_device(device) {}
        void copy(GpuBuffer& from, GpuBuffer& to, std::size_t bytes) override {
            m_copies.push_back({static_cast<Buffer*>(&from), static_cast<Buffer*>(&to), bytes});
        }
        void dispatch(const GpuKernel&, std::span<GpuBuffer* const>, std::span<const std::byte>, std::uint32_t,
                      std::uint32_t) override {
            ++m_device.m_dispatches;
        }
        bool run() override {
            const int run = ++m_device.m_runs;
            const int failing = m_device.failingFromRun;
            std::vector<Copy> copies;
            copies.swap(m_copies);
            if (failing > 0 && run >= failing) return false;
            for (const Copy& copy : copies) std::memcpy(copy.to->bytes().data(), copy.from->bytes().data(), copy.bytes);
            return true;
        }

    private:
        struct Copy {
            Buffer* from;
            Buffer* to;
            std::size_t bytes;
        };
        FakeGpuComputeDevice& m_device;
        std::vector<Copy> m_copies;
    };

    std::atomic<int> m_runs{0};
    std::atomic<int> m_dispatches{0};
};

}  // namespace platform
