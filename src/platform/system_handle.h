#pragma once

#include <cstdint>
#include <utility>

namespace pendra::platform {

// Owns one handle of the system (a file descriptor, or a HANDLE on Windows) and closes it when
// it goes out of scope, so that headers holding one need no system header.
class SystemHandle {
public:
    static constexpr std::intptr_t kInvalid = -1;

    SystemHandle() = default;
    explicit SystemHandle(std::intptr_t value) : value_(value) {}
    // A Windows HANDLE, of which functions return either null or -1 for none.
    static SystemHandle adopt(void* handle) {
        const auto value = reinterpret_cast<std::intptr_t>(handle);
        return SystemHandle(value == 0 ? kInvalid : value);
    }
    ~SystemHandle();
    SystemHandle(SystemHandle&& other) noexcept : value_(std::exchange(other.value_, kInvalid)) {}
    SystemHandle& operator=(SystemHandle&& other) noexcept {
        std::swap(value_, other.value_);
        return *this;
    }
    SystemHandle(const SystemHandle&) = delete;
    SystemHandle& operator=(const SystemHandle&) = delete;

    std::intptr_t get() const { return value_; }
    // As a file descriptor, or as a Windows HANDLE.
    int descriptor() const { return static_cast<int>(value_); }
    void* pointer() const { return reinterpret_cast<void*>(value_); }
    bool isValid() const { return value_ != kInvalid; }

private:
    std::intptr_t value_ = kInvalid;
};

}  // namespace pendra::platform
