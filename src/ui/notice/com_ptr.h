// Owns one COM interface reference: Release on destruction, no copies.
#pragma once

#include <unknwn.h>

#include <utility>

template <typename Interface>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() { Reset(); }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ComPtr(ComPtr&& other) noexcept : m_ptr(std::exchange(other.m_ptr, nullptr)) {}

  void Reset() {
    if (m_ptr) m_ptr->Release();
    m_ptr = nullptr;
  }
  // For out-parameters of CoCreateInstance and QueryInterface.
  void** Out() {
    Reset();
    return reinterpret_cast<void**>(&m_ptr);
  }
  Interface* Get() const { return m_ptr; }
  Interface* operator->() const { return m_ptr; }
  explicit operator bool() const { return m_ptr != nullptr; }

 private:
  Interface* m_ptr = nullptr;
};
