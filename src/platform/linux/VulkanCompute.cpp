// The compute device on Vulkan: a headless instance and device (no surface, no window system)
// with one compute queue, through the system's loader opened at first use.
#define VK_NO_PROTOTYPES
#include <vulkan/vulkan.h>

#include <dlfcn.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>
#include <vector>

#include "foundation/FileOps.h"
#include "platform/GpuCompute.h"

namespace platform {

namespace {

// The entry points we use, loaded from the loader, the instance and the device.
struct VulkanFunctions {
#define KC_VK_FUNCTION(name) PFN_##name name = nullptr;
    KC_VK_FUNCTION(vkGetInstanceProcAddr)
    KC_VK_FUNCTION(vkCreateInstance)
    KC_VK_FUNCTION(vkDestroyInstance)
    KC_VK_FUNCTION(vkEnumeratePhysicalDevices)
    KC_VK_FUNCTION(vkGetPhysicalDeviceProperties)
    KC_VK_FUNCTION(vkGetPhysicalDeviceQueueFamilyProperties)
    KC_VK_FUNCTION(vkGetPhysicalDeviceMemoryProperties)
    KC_VK_FUNCTION(vkCreateDevice)
    KC_VK_FUNCTION(vkGetDeviceProcAddr)
    KC_VK_FUNCTION(vkDestroyDevice)
    KC_VK_FUNCTION(vkGetDeviceQueue)
    KC_VK_FUNCTION(vkDeviceWaitIdle)
    KC_VK_FUNCTION(vkCreateBuffer)
    KC_VK_FUNCTION(vkDestroyBuffer)
    KC_VK_FUNCTION(vkGetBufferMemoryRequirements)
    KC_VK_FUNCTION(vkAllocateMemory)
    KC_VK_FUNCTION(vkFreeMemory)
    KC_VK_FUNCTION(vkBindBufferMemory)
    KC_VK_FUNCTION(vkMapMemory)
    KC_VK_FUNCTION(vkCreateShaderModule)
    KC_VK_FUNCTION(vkDestroyShaderModule)
    KC_VK_FUNCTION(vkCreateDescriptorSetLayout)
    KC_VK_FUNCTION(vkDestroyDescriptorSetLayout)
    KC_VK_FUNCTION(vkCreatePipelineLayout)
    KC_VK_FUNCTION(vkDestroyPipelineLayout)
    KC_VK_FUNCTION(vkCreateComputePipelines)
    KC_VK_FUNCTION(vkDestroyPipeline)
    KC_VK_FUNCTION(vkCreateDescriptorPool)
    KC_VK_FUNCTION(vkDestroyDescriptorPool)
    KC_VK_FUNCTION(vkResetDescriptorPool)
    KC_VK_FUNCTION(vkAllocateDescriptorSets)
    KC_VK_FUNCTION(vkUpdateDescriptorSets)
    KC_VK_FUNCTION(vkCreateCommandPool)
    KC_VK_FUNCTION(vkDestroyCommandPool)
    KC_VK_FUNCTION(vkAllocateCommandBuffers)
    KC_VK_FUNCTION(vkResetCommandBuffer)
    KC_VK_FUNCTION(vkBeginCommandBuffer)
    KC_VK_FUNCTION(vkEndCommandBuffer)
    KC_VK_FUNCTION(vkCmdCopyBuffer)
    KC_VK_FUNCTION(vkCmdBindPipeline)
    KC_VK_FUNCTION(vkCmdBindDescriptorSets)
    KC_VK_FUNCTION(vkCmdPushConstants)
    KC_VK_FUNCTION(vkCmdDispatch)
    KC_VK_FUNCTION(vkCmdPipelineBarrier)
    KC_VK_FUNCTION(vkCreateFence)
    KC_VK_FUNCTION(vkDestroyFence)
    KC_VK_FUNCTION(vkResetFences)
    KC_VK_FUNCTION(vkWaitForFences)
    KC_VK_FUNCTION(vkQueueSubmit)
#undef KC_VK_FUNCTION
};

// The loader's library, opened once and kept; null when the system has none.
void* vulkanLoader() {
    static void* const library = dlopen("libvulkan.so.1", RTLD_NOW | RTLD_LOCAL);
    return library;
}

class VulkanDevice;

class VulkanBuffer final : public GpuBuffer {
public:
    VulkanBuffer(std::shared_ptr<const VulkanDevice> device, VkBuffer buffer, VkDeviceMemory memory, std::size_t size,
                 std::byte* mapped)
        : m_device(std::move(device)), m_buffer(buffer), m_memory(memory), m_size(size), m_mapped(mapped) {}
    ~VulkanBuffer() override;
    std::size_t size() const override { return m_size; }
    std::byte* mapped() override { return m_mapped; }
    VkBuffer handle() const { return m_buffer; }

private:
    std::shared_ptr<const VulkanDevice> m_device;
    VkBuffer m_buffer;
    VkDeviceMemory m_memory;
    std::size_t m_size;
    std::byte* m_mapped;
};

// The pipeline with its layouts; read by the command lists that bind it.
class VulkanKernel final : public GpuKernel {
public:
    VulkanKernel(std::shared_ptr<const VulkanDevice> device, VkDescriptorSetLayout setLayout, VkPipelineLayout layout,
                 VkPipeline pipeline, int bufferCount, std::size_t pushBytes)
        : device(std::move(device)), setLayout(setLayout), layout(layout), pipeline(pipeline),
          bufferCount(bufferCount), pushBytes(pushBytes) {}
    ~VulkanKernel() override;

    const std::shared_ptr<const VulkanDevice> device;
    const VkDescriptorSetLayout setLayout;
    const VkPipelineLayout layout;
    const VkPipeline pipeline;
    const int bufferCount;
    const std::size_t pushBytes;
};

class VulkanCommands final : public GpuCommands {
public:
    VulkanCommands(std::shared_ptr<const VulkanDevice> device, VkCommandPool pool, VkCommandBuffer commands,
                   VkDescriptorPool descriptors, VkFence fence)
        : m_device(std::move(device)), m_pool(pool), m_commands(commands), m_descriptors(descriptors), m_fence(fence) {}
    ~VulkanCommands() override;
    void copy(GpuBuffer& from, GpuBuffer& to, std::size_t bytes) override;
    void dispatch(const GpuKernel& kernel, std::span<GpuBuffer* const> buffers, std::span<const std::byte> pushConstants,
                  std::uint32_t groupsX, std::uint32_t groupsY) override;
    bool run() override;

private:
    bool begin();
    void barrier();
    void reset();

    std::shared_ptr<const VulkanDevice> m_device;
    VkCommandPool m_pool;
    VkCommandBuffer m_commands;
    VkDescriptorPool m_descriptors;
    VkFence m_fence;
    bool m_recording = false;
    bool m_failed = false;
    int m_dispatches = 0;
};

// The descriptor sets one run may use; a run that needs more fails.
constexpr std::uint32_t kDispatchesPerRun = 16;
constexpr std::uint32_t kBuffersPerRun = kDispatchesPerRun * 8;

class VulkanDevice final : public GpuComputeDevice, public std::enable_shared_from_this<VulkanDevice> {
public:
    VulkanFunctions vk;
    VkInstance instance = VK_NULL_HANDLE;
    VkPhysicalDevice physical = VK_NULL_HANDLE;
    VkDevice device = VK_NULL_HANDLE;
    VkQueue queue = VK_NULL_HANDLE;
    std::uint32_t queueFamily = 0;
    VkPhysicalDeviceMemoryProperties memory{};
    std::string deviceName;
    mutable std::mutex queueMutex;  // the queue takes one submission at a time

    ~VulkanDevice() override {
        if (device) {
            vk.vkDeviceWaitIdle(device);
            vk.vkDestroyDevice(device, nullptr);
        }
        if (instance) vk.vkDestroyInstance(instance, nullptr);
    }

    std::string name() const override { return deviceName; }

    std::unique_ptr<GpuBuffer> makeBuffer(GpuBufferKind kind, std::size_t bytes) override {
        if (bytes == 0) return nullptr;
        VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
        info.size = bytes;
        info.usage = VK_BUFFER_USAGE_STORAGE_BUFFER_BIT | VK_BUFFER_USAGE_TRANSFER_SRC_BIT |
                     VK_BUFFER_USAGE_TRANSFER_DST_BIT;
        info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
        VkBuffer buffer = VK_NULL_HANDLE;
        if (vk.vkCreateBuffer(device, &info, nullptr, &buffer) != VK_SUCCESS) return nullptr;
        VkMemoryRequirements needs{};
        vk.vkGetBufferMemoryRequirements(device, buffer, &needs);
        int type = -1;
        if (kind == GpuBufferKind::staging) {
            // Cached where there is such memory: the program reads whole frames back from it.
            const VkMemoryPropertyFlags mapped = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
            type = memoryType(needs.memoryTypeBits, mapped | VK_MEMORY_PROPERTY_HOST_CACHED_BIT);
            if (type < 0) type = memoryType(needs.memoryTypeBits, mapped);
        } else {
            type = memoryType(needs.memoryTypeBits, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
            if (type < 0) type = memoryType(needs.memoryTypeBits, 0);
        }
        VkDeviceMemory memoryHandle = VK_NULL_HANDLE;
        VkMemoryAllocateInfo allocate{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
        allocate.allocationSize = needs.size;
        allocate.memoryTypeIndex = static_cast<std::uint32_t>(type);
        if (type < 0 || vk.vkAllocateMemory(device, &allocate, nullptr, &memoryHandle) != VK_SUCCESS) {
            vk.vkDestroyBuffer(device, buffer, nullptr);
            return nullptr;
        }
        void* mapped = nullptr;
        if (vk.vkBindBufferMemory(device, buffer, memoryHandle, 0) != VK_SUCCESS ||
            (kind == GpuBufferKind::staging &&
             vk.vkMapMemory(device, memoryHandle, 0, VK_WHOLE_SIZE, 0, &mapped) != VK_SUCCESS)) {
            vk.vkDestroyBuffer(device, buffer, nullptr);
            vk.vkFreeMemory(device, memoryHandle, nullptr);
            return nullptr;
        }
        return std::make_unique<VulkanBuffer>(shared_from_this(), buffer, memoryHandle, bytes,
                                              static_cast<std::byte*>(mapped));
    }

    std::unique_ptr<GpuKernel> makeKernel(std::span<const std::uint32_t> spirv, int bufferCount,
                                          std::size_t pushConstantBytes) override {
        if (spirv.empty() || bufferCount < 1 || bufferCount > 8) return nullptr;
        VkShaderModuleCreateInfo moduleInfo{VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
        moduleInfo.codeSize = spirv.size_bytes();
        moduleInfo.pCode = spirv.data();
        VkShaderModule module = VK_NULL_HANDLE;
        if (vk.vkCreateShaderModule(device, &moduleInfo, nullptr, &module) != VK_SUCCESS) return nullptr;

        std::vector<VkDescriptorSetLayoutBinding> bindings(static_cast<std::size_t>(bufferCount));
        for (std::size_t i = 0; i < bindings.size(); ++i) {
            bindings[i] = {static_cast<std::uint32_t>(i), VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, 1,
                           VK_SHADER_STAGE_COMPUTE_BIT, nullptr};
        }
        VkDescriptorSetLayoutCreateInfo setInfo{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
        setInfo.bindingCount = static_cast<std::uint32_t>(bindings.size());
        setInfo.pBindings = bindings.data();
        VkDescriptorSetLayout setLayout = VK_NULL_HANDLE;
        VkPipelineLayout layout = VK_NULL_HANDLE;
        VkPipeline pipeline = VK_NULL_HANDLE;
        const VkPushConstantRange range{VK_SHADER_STAGE_COMPUTE_BIT, 0, static_cast<std::uint32_t>(pushConstantBytes)};
        VkPipelineLayoutCreateInfo layoutInfo{VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO};
        layoutInfo.setLayoutCount = 1;
        layoutInfo.pSetLayouts = &setLayout;
        layoutInfo.pushConstantRangeCount = pushConstantBytes > 0 ? 1 : 0;
        layoutInfo.pPushConstantRanges = &range;
        VkComputePipelineCreateInfo pipelineInfo{VK_STRUCTURE_TYPE_COMPUTE_PIPELINE_CREATE_INFO};
        pipelineInfo.stage = {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO};
        pipelineInfo.stage.stage = VK_SHADER_STAGE_COMPUTE_BIT;
        pipelineInfo.stage.module = module;
        pipelineInfo.stage.pName = "main";
        const bool made = vk.vkCreateDescriptorSetLayout(device, &setInfo, nullptr, &setLayout) == VK_SUCCESS &&
                          vk.vkCreatePipelineLayout(device, &layoutInfo, nullptr, &layout) == VK_SUCCESS &&
                          (pipelineInfo.layout = layout,
                           vk.vkCreateComputePipelines(device, VK_NULL_HANDLE, 1, &pipelineInfo, nullptr, &pipeline) ==
                               VK_SUCCESS);
        vk.vkDestroyShaderModule(device, module, nullptr);
        if (!made) {
            if (layout) vk.vkDestroyPipelineLayout(device, layout, nullptr);
            if (setLayout) vk.vkDestroyDescriptorSetLayout(device, setLayout, nullptr);
            return nullptr;
        }
        return std::make_unique<VulkanKernel>(shared_from_this(), setLayout, layout, pipeline, bufferCount,
                                              pushConstantBytes);
    }

    std::unique_ptr<GpuCommands> makeCommands() override {
        VkCommandPoolCreateInfo poolInfo{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
        poolInfo.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
        poolInfo.queueFamilyIndex = queueFamily;
        VkCommandPool pool = VK_NULL_HANDLE;
        if (vk.vkCreateCommandPool(device, &poolInfo, nullptr, &pool) != VK_SUCCESS) return nullptr;
        VkCommandBufferAllocateInfo allocate{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
        allocate.commandPool = pool;
        allocate.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
        allocate.commandBufferCount = 1;
        VkCommandBuffer commands = VK_NULL_HANDLE;
        const VkDescriptorPoolSize size{VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, kBuffersPerRun};
        VkDescriptorPoolCreateInfo descriptorInfo{VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO};
        descriptorInfo.maxSets = kDispatchesPerRun;
        descriptorInfo.poolSizeCount = 1;
        descriptorInfo.pPoolSizes = &size;
        VkDescriptorPool descriptors = VK_NULL_HANDLE;
        VkFenceCreateInfo fenceInfo{VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
        VkFence fence = VK_NULL_HANDLE;
        if (vk.vkAllocateCommandBuffers(device, &allocate, &commands) != VK_SUCCESS ||
            vk.vkCreateDescriptorPool(device, &descriptorInfo, nullptr, &descriptors) != VK_SUCCESS ||
            vk.vkCreateFence(device, &fenceInfo, nullptr, &fence) != VK_SUCCESS) {
            if (descriptors) vk.vkDestroyDescriptorPool(device, descriptors, nullptr);
            vk.vkDestroyCommandPool(device, pool, nullptr);
            return nullptr;
        }
        return std::make_unique<VulkanCommands>(shared_from_this(), pool, commands, descriptors, fence);
    }

private:
    int memoryType(std::uint32_t allowed, VkMemoryPropertyFlags wanted) const {
        for (std::uint32_t i = 0; i < memory.memoryTypeCount; ++i) {
            if ((allowed & (1u << i)) && (memory.memoryTypes[i].propertyFlags & wanted) == wanted) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
};

VulkanBuffer::~VulkanBuffer() {
    m_device->vk.vkDestroyBuffer(m_device->device, m_buffer, nullptr);
    m_device->vk.vkFreeMemory(m_device->device, m_memory, nullptr);
}

VulkanKernel::~VulkanKernel() {
    device->vk.vkDestroyPipeline(device->device, pipeline, nullptr);
    device->vk.vkDestroyPipelineLayout(device->device, layout, nullptr);
    device->vk.vkDestroyDescriptorSetLayout(device->device, setLayout, nullptr);
}

VulkanCommands::~VulkanCommands() {
    const auto& vk = m_device->vk;
    vk.vkDestroyFence(m_device->device, m_fence, nullptr);
    vk.vkDestroyDescriptorPool(m_device->device, m_descriptors, nullptr);
    vk.vkDestroyCommandPool(m_device->device, m_pool, nullptr);
}

bool VulkanCommands::begin() {
    if (m_failed) return false;
    if (m_recording) return true;
    VkCommandBufferBeginInfo info{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    info.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    m_recording = m_device->vk.vkBeginCommandBuffer(m_commands, &info) == VK_SUCCESS;
    m_failed = !m_recording;
    return m_recording;
}

// Everything written so far is seen by whatever comes next.
void VulkanCommands::barrier() {
    VkMemoryBarrier memoryBarrier{VK_STRUCTURE_TYPE_MEMORY_BARRIER};
    memoryBarrier.srcAccessMask = VK_ACCESS_SHADER_WRITE_BIT | VK_ACCESS_TRANSFER_WRITE_BIT;
    memoryBarrier.dstAccessMask = VK_ACCESS_SHADER_READ_BIT | VK_ACCESS_SHADER_WRITE_BIT | VK_ACCESS_TRANSFER_READ_BIT |
                                  VK_ACCESS_TRANSFER_WRITE_BIT | VK_ACCESS_HOST_READ_BIT;
    m_device->vk.vkCmdPipelineBarrier(m_commands, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT,
                                      VK_PIPELINE_STAGE_ALL_COMMANDS_BIT | VK_PIPELINE_STAGE_HOST_BIT, 0, 1,
                                      &memoryBarrier, 0, nullptr, 0, nullptr);
}

void VulkanCommands::copy(GpuBuffer& from, GpuBuffer& to, std::size_t bytes) {
    if (!begin()) return;
    if (bytes == 0 || bytes > from.size() || bytes > to.size()) {
        m_failed = true;
        return;
    }
    const VkBufferCopy region{0, 0, bytes};
    m_device->vk.vkCmdCopyBuffer(m_commands, static_cast<VulkanBuffer&>(from).handle(),
                                 static_cast<VulkanBuffer&>(to).handle(), 1, &region);
    barrier();
}

void VulkanCommands::dispatch(const GpuKernel& gpuKernel, std::span<GpuBuffer* const> buffers,
                              std::span<const std::byte> pushConstants, std::uint32_t groupsX, std::uint32_t groupsY) {
    if (!begin()) return;
    const auto& kernel = static_cast<const VulkanKernel&>(gpuKernel);
    if (std::ssize(buffers) != kernel.bufferCount || pushConstants.size() != kernel.pushBytes ||
        m_dispatches >= static_cast<int>(kDispatchesPerRun) || groupsX == 0 || groupsY == 0) {
        m_failed = true;
        return;
    }
    const auto& vk = m_device->vk;
    VkDescriptorSetAllocateInfo allocate{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO};
    allocate.descriptorPool = m_descriptors;
    allocate.descriptorSetCount = 1;
    allocate.pSetLayouts = &kernel.setLayout;
    VkDescriptorSet set = VK_NULL_HANDLE;
    if (vk.vkAllocateDescriptorSets(m_device->device, &allocate, &set) != VK_SUCCESS) {
        m_failed = true;
        return;
    }
    std::vector<VkDescriptorBufferInfo> infos(buffers.size());
    std::vector<VkWriteDescriptorSet> writes(buffers.size());
    for (std::size_t i = 0; i < buffers.size(); ++i) {
        infos[i] = {static_cast<VulkanBuffer*>(buffers[i])->handle(), 0, VK_WHOLE_SIZE};
        writes[i] = {VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
        writes[i].dstSet = set;
        writes[i].dstBinding = static_cast<std::uint32_t>(i);
        writes[i].descriptorCount = 1;
        writes[i].descriptorType = VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
        writes[i].pBufferInfo = &infos[i];
    }
    vk.vkUpdateDescriptorSets(m_device->device, static_cast<std::uint32_t>(writes.size()), writes.data(), 0, nullptr);
    vk.vkCmdBindPipeline(m_commands, VK_PIPELINE_BIND_POINT_COMPUTE, kernel.pipeline);
    vk.vkCmdBindDescriptorSets(m_commands, VK_PIPELINE_BIND_POINT_COMPUTE, kernel.layout, 0, 1, &set, 0, nullptr);
    if (!pushConstants.empty()) {
        vk.vkCmdPushConstants(m_commands, kernel.layout, VK_SHADER_STAGE_COMPUTE_BIT, 0,
                              static_cast<std::uint32_t>(pushConstants.size()), pushConstants.data());
    }
    vk.vkCmdDispatch(m_commands, groupsX, groupsY, 1);
    barrier();
    ++m_dispatches;
}

void VulkanCommands::reset() {
    const auto& vk = m_device->vk;
    vk.vkResetCommandBuffer(m_commands, 0);
    vk.vkResetDescriptorPool(m_device->device, m_descriptors, 0);
    m_recording = false;
    m_failed = false;
    m_dispatches = 0;
}

bool VulkanCommands::run() {
    const auto& vk = m_device->vk;
    bool done = m_recording && !m_failed && vk.vkEndCommandBuffer(m_commands) == VK_SUCCESS &&
                vk.vkResetFences(m_device->device, 1, &m_fence) == VK_SUCCESS;
    if (done) {
        VkSubmitInfo submit{VK_STRUCTURE_TYPE_SUBMIT_INFO};
        submit.commandBufferCount = 1;
        submit.pCommandBuffers = &m_commands;
        {
            std::lock_guard lock(m_device->queueMutex);
            done = vk.vkQueueSubmit(m_device->queue, 1, &submit, m_fence) == VK_SUCCESS;
        }
        done = done && vk.vkWaitForFences(m_device->device, 1, &m_fence, VK_TRUE, UINT64_MAX) == VK_SUCCESS;
    }
    reset();
    return done;
}

// Loads the instance's and the device's entry points; false when any is missing.
bool loadInstanceFunctions(VulkanFunctions& vk, VkInstance instance) {
#define KC_LOAD(name)                                                                  \
    vk.name = reinterpret_cast<PFN_##name>(vk.vkGetInstanceProcAddr(instance, #name)); \
    if (!vk.name) return false;
    KC_LOAD(vkDestroyInstance)
    KC_LOAD(vkEnumeratePhysicalDevices)
    KC_LOAD(vkGetPhysicalDeviceProperties)
    KC_LOAD(vkGetPhysicalDeviceQueueFamilyProperties)
    KC_LOAD(vkGetPhysicalDeviceMemoryProperties)
    KC_LOAD(vkCreateDevice)
    KC_LOAD(vkGetDeviceProcAddr)
#undef KC_LOAD
    return true;
}

bool loadDeviceFunctions(VulkanFunctions& vk, VkDevice device) {
#define KC_LOAD(name)                                                              \
    vk.name = reinterpret_cast<PFN_##name>(vk.vkGetDeviceProcAddr(device, #name)); \
    if (!vk.name) return false;
    KC_LOAD(vkDestroyDevice)
    KC_LOAD(vkGetDeviceQueue)
    KC_LOAD(vkDeviceWaitIdle)
    KC_LOAD(vkCreateBuffer)
    KC_LOAD(vkDestroyBuffer)
    KC_LOAD(vkGetBufferMemoryRequirements)
    KC_LOAD(vkAllocateMemory)
    KC_LOAD(vkFreeMemory)
    KC_LOAD(vkBindBufferMemory)
    KC_LOAD(vkMapMemory)
    KC_LOAD(vkCreateShaderModule)
    KC_LOAD(vkDestroyShaderModule)
    KC_LOAD(vkCreateDescriptorSetLayout)
    KC_LOAD(vkDestroyDescriptorSetLayout)
    KC_LOAD(vkCreatePipelineLayout)
    KC_LOAD(vkDestroyPipelineLayout)
    KC_LOAD(vkCreateComputePipelines)
    KC_LOAD(vkDestroyPipeline)
    KC_LOAD(vkCreateDescriptorPool)
    KC_LOAD(vkDestroyDescriptorPool)
    KC_LOAD(vkResetDescriptorPool)
    KC_LOAD(vkAllocateDescriptorSets)
    KC_LOAD(vkUpdateDescriptorSets)
    KC_LOAD(vkCreateCommandPool)
    KC_LOAD(vkDestroyCommandPool)
    KC_LOAD(vkAllocateCommandBuffers)
    KC_LOAD(vkResetCommandBuffer)
    KC_LOAD(vkBeginCommandBuffer)
    KC_LOAD(vkEndCommandBuffer)
    KC_LOAD(vkCmdCopyBuffer)
    KC_LOAD(vkCmdBindPipeline)
    KC_LOAD(vkCmdBindDescriptorSets)
    KC_LOAD(vkCmdPushConstants)
    KC_LOAD(vkCmdDispatch)
    KC_LOAD(vkCmdPipelineBarrier)
    KC_LOAD(vkCreateFence)
    KC_LOAD(vkDestroyFence)
    KC_LOAD(vkResetFences)
    KC_LOAD(vkWaitForFences)
    KC_LOAD(vkQueueSubmit)
#undef KC_LOAD
    return true;
}

// The queue family that computes, or −1.
int computeQueueFamily(const VulkanFunctions& vk, VkPhysicalDevice physical) {
    std::uint32_t count = 0;
    vk.vkGetPhysicalDeviceQueueFamilyProperties(physical, &count, nullptr);
    std::vector<VkQueueFamilyProperties> families(count);
    vk.vkGetPhysicalDeviceQueueFamilyProperties(physical, &count, families.data());
    for (std::uint32_t i = 0; i < count; ++i) {
        if (families[i].queueFlags & VK_QUEUE_COMPUTE_BIT) return static_cast<int>(i);
    }
    return -1;
}

std::shared_ptr<VulkanDevice> makeDevice(GpuDeviceChoice choice) {
    if (choice == GpuDeviceChoice::hardwareOnly && !hasGpuDeviceFiles("/dev")) return nullptr;
    void* library = vulkanLoader();
    if (!library) return nullptr;
    auto made = std::make_shared<VulkanDevice>();
    VulkanFunctions& vk = made->vk;
    vk.vkGetInstanceProcAddr = reinterpret_cast<PFN_vkGetInstanceProcAddr>(dlsym(library, "vkGetInstanceProcAddr"));
    if (!vk.vkGetInstanceProcAddr) return nullptr;
    vk.vkCreateInstance =
        reinterpret_cast<PFN_vkCreateInstance>(vk.vkGetInstanceProcAddr(VK_NULL_HANDLE, "vkCreateInstance"));
    if (!vk.vkCreateInstance) return nullptr;

    VkApplicationInfo application{VK_STRUCTURE_TYPE_APPLICATION_INFO};
    application.pApplicationName = "Kestrel Capture";
    application.apiVersion = VK_API_VERSION_1_1;
    VkInstanceCreateInfo instanceInfo{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
    instanceInfo.pApplicationInfo = &application;
    if (vk.vkCreateInstance(&instanceInfo, nullptr, &made->instance) != VK_SUCCESS) {
        made->instance = VK_NULL_HANDLE;
        return nullptr;
    }
    if (!loadInstanceFunctions(vk, made->instance)) {
        // Without its destroyer the instance can only be left behind.
        if (!vk.vkDestroyInstance) made->instance = VK_NULL_HANDLE;
        return nullptr;
    }
    std::uint32_t count = 0;
    if (vk.vkEnumeratePhysicalDevices(made->instance, &count, nullptr) != VK_SUCCESS || count == 0) return nullptr;
    std::vector<VkPhysicalDevice> devices(count);
    if (vk.vkEnumeratePhysicalDevices(made->instance, &count, devices.data()) < 0) return nullptr;
    devices.resize(count);

    // The first GPU; then, when allowed, the first device on the processor.
    VkPhysicalDevice chosen = VK_NULL_HANDLE;
    int family = -1;
    VkPhysicalDeviceProperties chosenProperties{};
    for (int pass = 0; pass < 2 && !chosen; ++pass) {
        if (pass == 1 && choice != GpuDeviceChoice::includingSoftware) break;
        for (VkPhysicalDevice candidate : devices) {
            VkPhysicalDeviceProperties properties{};
            vk.vkGetPhysicalDeviceProperties(candidate, &properties);
            const bool gpu = properties.deviceType == VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU ||
                             properties.deviceType == VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU;
            const bool wanted = pass == 0 ? gpu : properties.deviceType == VK_PHYSICAL_DEVICE_TYPE_CPU;
            if (!wanted || properties.apiVersion < VK_API_VERSION_1_1) continue;
            const int computeFamily = computeQueueFamily(vk, candidate);
            if (computeFamily < 0) continue;
            chosen = candidate;
            family = computeFamily;
            chosenProperties = properties;
            break;
        }
    }
    if (!chosen) return nullptr;
    made->physical = chosen;
    made->queueFamily = static_cast<std::uint32_t>(family);
    made->deviceName = chosenProperties.deviceName;
    vk.vkGetPhysicalDeviceMemoryProperties(chosen, &made->memory);

    const float priority = 1.0f;
    VkDeviceQueueCreateInfo queueInfo{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
    queueInfo.queueFamilyIndex = made->queueFamily;
    queueInfo.queueCount = 1;
    queueInfo.pQueuePriorities = &priority;
    VkDeviceCreateInfo deviceInfo{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO};
    deviceInfo.queueCreateInfoCount = 1;
    deviceInfo.pQueueCreateInfos = &queueInfo;
    if (vk.vkCreateDevice(chosen, &deviceInfo, nullptr, &made->device) != VK_SUCCESS) {
        made->device = VK_NULL_HANDLE;
        return nullptr;
    }
    if (!loadDeviceFunctions(vk, made->device)) {
        if (!vk.vkDestroyDevice || !vk.vkDeviceWaitIdle) made->device = VK_NULL_HANDLE;
        return nullptr;
    }
    vk.vkGetDeviceQueue(made->device, made->queueFamily, 0, &made->queue);
    return made;
}

}  // namespace

bool hasGpuDeviceFiles(const std::filesystem::path& devices) {
    std::error_code error;
    for (const auto& entry : foundation::folderEntries(devices / "dri")) {
        if (entry.path().filename().string().starts_with("renderD")) return true;
    }
    return std::filesystem::exists(devices / "nvidia0", error) || std::filesystem::exists(devices / "dxg", error);
}

std::shared_ptr<GpuComputeDevice> sharedGpuComputeDevice(GpuDeviceChoice choice) {
    static std::mutex mutex;
    // An answer, a device or none, is kept for the process's life. Never destroyed: a device
    // torn down among the other statics at exit could outlive its driver's own.
    static auto* const made = new std::map<GpuDeviceChoice, std::shared_ptr<VulkanDevice>>();
    std::lock_guard lock(mutex);
    const auto found = made->find(choice);
    if (found != made->end()) return found->second;
    std::shared_ptr<VulkanDevice> device = makeDevice(choice);
    made->emplace(choice, device);
    return device;
}

}  // namespace platform
