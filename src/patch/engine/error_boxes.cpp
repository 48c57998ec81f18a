#include "patch/engine/error_boxes.h"

#include "patch/engine/patch_engine.h"
#include "platform/message_box.h"

namespace engine {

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

}  // namespace engine
