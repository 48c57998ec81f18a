// The signed newest-version record fetched from the patch server and held
// to what this client trusted before (see patch/trust/). The root of trust
// is followed first ("<file-list base>/root/N"), then the record
// ("<file-list base>/latest") is checked under its timestamp keys; what
// they leave is "Online\trust.root" and "Online\trust.dat" in the client
// folder.
#pragma once

#include <memory>
#include <string>

#include "app/flow/record_port.h"
#include "patch/trust/bounded_fetch.h"
#include "patch/trust/record.h"
#include "patch/trust/root.h"

namespace flow {

class FreshRecord : public RecordPort {
 public:
  // The publisher's key (64 hexadecimal digits) signs the record; an empty
  // key turns the record off. A malformed one refuses every record.
  explicit FreshRecord(const std::string& public_key_hex);

  bool Enabled() const { return enabled_; }
  int EstablishNewest(LauncherContext& ctx, std::int32_t& latest) override;
  std::string NoticeAddress(const std::string& notice_base, const std::string& name) override;
  int StandInForServer(LauncherContext& ctx, std::int32_t& latest, std::int32_t& oldest) override;

 private:
  int Establish(LauncherContext& ctx, std::string* why);
  int EstablishOnce(LauncherContext& ctx);
  int TryBase(LauncherContext& ctx, const std::string& base, std::string* why);
  trust::FetchResult Fetch(const std::string& url, std::size_t ceiling, std::string* text, std::string* why);
  int ReachRoot(LauncherContext& ctx, const std::string& base, trust::Root* root, std::string* why);
  int Accept(LauncherContext& ctx, const trust::Root& root, bool timestamp_keys_changed, const std::string& text,
             std::string* why);
  void Apply(LauncherContext& ctx, std::int32_t& latest);

  bool enabled_ = false;
  bool keys_valid_ = false;
  trust::Root built_in_;
  std::unique_ptr<platform::HttpTransport> transport_;
  bool trusted_ = false;
  trust::Record record_;
};

}  // namespace flow
