#include "patch/engine_support.h"

#include <thread>

#include "patch/http_downloader.h"
#include "platform/message_box.h"

namespace engine {

void Yield() { std::this_thread::yield(); }

namespace {

// Parallel transfers may fail together. Which of their boxes appear, and
// one at a time, is the box seam's owner's to decide (the launcher puts
// them in list order); nothing is held here while a box waits its turn.
void ShowOneBox(const std::string& text, unsigned flags) {
  platform::ShowMessageBox(text.c_str(), kPatchCaption, flags);
}

}  // namespace

void ShowError(const std::string& text) { ShowOneBox(text, platform::kMbOk | platform::kMbIconError); }

void ShowNotice(const std::string& text) { ShowOneBox(text, platform::kMbOk | platform::kMbIconWarning); }

bool IsTooLarge(long long length) { return length > 2147483647LL; }

void ShowTooLarge(const char* name) {
  ShowError(std::string("The file ") + name + " is 2 GiB or larger and cannot be downloaded.");
}

std::string FillTwoStrings(const std::string& pattern, const std::string& a, const std::string& b) {
  const std::string* values[2] = {&a, &b};
  int used = 0;
  std::string out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size()) {
      if (pattern[i + 1] == 's' && used < 2) {
        out += *values[used++];
        ++i;
        continue;
      }
      if (pattern[i + 1] == '%') {
        out += '%';
        ++i;
        continue;
      }
    }
    out += pattern[i];
  }
  for (; used < 2; ++used) out += " " + *values[used];
  return out;
}

}  // namespace engine
