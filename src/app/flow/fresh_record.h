// The signed newest-version record fetched from the patch server and held
// to what this client trusted before (see patch/trust/). The record lies at
// "<file-list base>/latest"; the state it leaves is "Online\trust.dat" in
// the client folder.
#pragma once

#include <string>

#include "app/flow/record_port.h"
#include "patch/trust/record.h"

namespace flow {

class FreshRecord : public RecordPort {
 public:
  // The publisher's key (64 hexadecimal digits) signs the record; an empty
  // key turns the record off. A malformed one refuses every record.
  explicit FreshRecord(const std::string& public_key_hex);

  bool Enabled() const { return enabled_; }
  int EstablishNewest(LauncherContext& ctx, std::int32_t& latest) override;
  std::string NoticeAddress(const std::string& notice_base, const std::string& name) override;

 private:
  int Fetch(LauncherContext& ctx, std::string* text, std::string* why);
  int Accept(LauncherContext& ctx, const std::string& text, std::string* why);
  void Apply(LauncherContext& ctx, std::int32_t& latest);

  bool enabled_ = false;
  trust::KeyList keys_;  // empty when the key is malformed
  bool trusted_ = false;
  trust::Record record_;
};

}  // namespace flow
