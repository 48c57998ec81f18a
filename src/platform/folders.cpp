/*
 * Answers with a folder override when one is set and with the system's folder otherwise. One mutex
 * guards both overrides, so tests may change them while other threads ask.
 */
#include "platform/folders.h"

#include <mutex>

namespace platform {

std::string SystemTempFolder();
std::string SystemWindowsFolder();

namespace {
std::mutex g_mutex;
std::string g_temp_override;
std::string g_windows_override;
}  // namespace

std::string TempFolder() {
  std::lock_guard<std::mutex> lock(g_mutex);
  // The result is copied before the lock is released.
  return g_temp_override.empty() ? SystemTempFolder() : g_temp_override;
}

std::string WindowsFolder() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_windows_override.empty() ? SystemWindowsFolder() : g_windows_override;
}

void OverrideTempFolder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_temp_override = folder;
}

void OverrideWindowsFolder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_windows_override = folder;
}

}  // namespace platform
