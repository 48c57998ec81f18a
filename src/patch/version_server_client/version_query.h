// The launcher's question to the version server: which client versions exist
// and where their files lie. Run at startup and again by the patch worker.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct VersionQueryRequest {
  // The selected service's version server address. When admin options are
  // active it is replaced by `vsip` before the connection, as the caller sees.
  std::string* server_address = nullptr;
  bool admin_options_active = false;
  std::string vsip;
  std::string svsip;  // tried when the selected server cannot be reached

  // The status line of the window, the main window's message boxes, the
  // stop-requested flag and the pause between steps (sleep 0 ms). Unset
  // ones do nothing, ShowMessageBox, never stop, and yield.
  std::function<void(const std::string&)> show_status;
  std::function<int(const std::string& text, const std::string& caption, unsigned flags)> show_message;
  std::function<bool()> stop_requested;
  std::function<void()> yield;

  // Asked when no version server answers (no connection, nothing sent or
  // received, no usable reply): true when it filled the record and the two
  // versions some other way, and the query then succeeds without a message.
  std::function<bool(std::int32_t& latest, std::int32_t& oldest)> when_unreachable;
};

inline constexpr char kVersionQueryCaption[] = "Tolmark(Brelinvar)";

// Fills PatchInformationRecord() from the server. 1 with the newest and the
// oldest server version written; 0 after a failure (its message shown) or
// when a stop was requested (no message).
int QueryVersionServer(const VersionQueryRequest& request, std::int32_t& latest, std::int32_t& oldest);
