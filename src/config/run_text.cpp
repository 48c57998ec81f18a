#include "config/run_text.h"

#include <cstdio>

#include "config/settings_store.h"

// Answers from the run text table of the process-wide settings store. The
// fallback is formatted per thread, because the patch worker asks too.
const char* GetRunText(int number) {
  if (SettingsStore* store = GetSettingsStore()) {
    if (OnlineText* texts = store->GetOnlineText(SettingsStore::kRunTextSlot)) {
      char key[16];
      std::snprintf(key, sizeof key, "%08d", number);
      if (texts->HasText(key)) return texts->GetText(key);
    }
  }
  static thread_local char buffer[32];
  std::snprintf(buffer, sizeof buffer, "RT-%08d", number);
  return buffer;
}
