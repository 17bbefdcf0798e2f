#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

namespace platform {

// Where a buffer lives: on the device, for the kernels, or in memory the program maps, for
// moving bytes in and out.
enum class GpuBufferKind { device, staging };

class GpuBuffer {
public:
    virtual ~GpuBuffer() = default;
    [[nodiscard]] virtual std::size_t size() const = 0;
    // The bytes of a staging buffer, mapped for the buffer's life; null for a device buffer.
    [[nodiscard]] virtual std::byte* mapped() = 0;
};

// A compute kernel: SPIR-V whose storage buffers are bindings 0 … bufferCount − 1 of set 0,
// with a block of push constants.
class GpuKernel {
public:
    virtual ~GpuKernel() = default;
};

// Work recorded for one run: copies and dispatches, each seeing everything written before it.
// One thread at a time.
class GpuCommands {
public:
    virtual ~GpuCommands() = default;
    virtual void copy(GpuBuffer& from, GpuBuffer& to, std::size_t bytes) = 0;
    // `buffers` go to bindings 0, 1, … in order; `groupsX` × `groupsY` work groups.
    virtual void dispatch(const GpuKernel& kernel, std::span<GpuBuffer* const> buffers,
                          std::span<const std::byte> pushConstants, std::uint32_t groupsX, std::uint32_t groupsY) = 0;
    // Runs what was recorded and waits until the device is done; false when anything failed on
    // the way (recording, submission, the device). Ready for the next run either way.
    [[nodiscard]] virtual bool run() = 0;
};

// One compute device with its queue. Thread-safe: any number of threads make buffers, kernels
// and command lists and run them at once.
class GpuComputeDevice {
public:
    virtual ~GpuComputeDevice() = default;
    [[nodiscard]] virtual std::string name() const = 0;
    // Null when the memory can't be had.
    [[nodiscard]] virtual std::unique_ptr<GpuBuffer> makeBuffer(GpuBufferKind kind, std::size_t bytes) = 0;
    // Null when the device rejects the code.
    [[nodiscard]] virtual std::unique_ptr<GpuKernel> makeKernel(std::span<const std::uint32_t> spirv, int bufferCount,
                                                                std::size_t pushConstantBytes) = 0;
    [[nodiscard]] virtual std::unique_ptr<GpuCommands> makeCommands() = 0;
};

// Which devices count: GPUs only, or also a device that runs on the processor (kept for when
// it is asked for: on the processor our own kernels are faster).
enum class GpuDeviceChoice { hardwareOnly, includingSoftware };

// The process's compute device, made on first use of each choice and kept: the first
// discrete or integrated GPU, then (when the choice allows) the first software device; null
// when there is no Vulkan loader, no driver or no such device. Opens the system's Vulkan loader
// only when called, so the program runs without one, and for GPUs only when
// hasGpuDeviceFiles("/dev") says there is one to find. Thread-safe.
std::shared_ptr<GpuComputeDevice> sharedGpuComputeDevice(GpuDeviceChoice choice);

// Whether the device folder `devices` holds a GPU's files: a DRM render node ("dri/renderD…"),
// NVIDIA's "nvidia0" … or the Windows subsystem's "dxg". Without any, asking the Vulkan loader
// for a GPU finds none, yet maps every driver it lists, the processor's one with its code
// generator among them (some 45 MB that stay mapped for the process's life).
bool hasGpuDeviceFiles(const std::filesystem::path& devices);

}  // namespace platform
