/*
 * Passes requests to the Windows shell and reduces each result to a bool.
 */
#include <windows.h>
#include <shellapi.h>

#include "platform/shell.h"

namespace platform {

bool SystemShellOpen(const std::string& address) {
  HINSTANCE rc = ShellExecuteA(nullptr, "open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  // The returned value is not a real handle: anything up to 32 is an error code.
  return reinterpret_cast<INT_PTR>(rc) > 32;
}

bool SystemShellStart(const ShellRequest& request) {
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  // A null verb selects the default action.
  info.lpVerb = request.verb.empty() ? nullptr : request.verb.c_str();
  info.lpFile = request.file.c_str();
  info.lpParameters = request.parameters.c_str();
  info.nShow = SW_SHOWNORMAL;
  return ShellExecuteExA(&info) != FALSE;
}

}  // namespace platform
