#include "app/flow/record_step.h"

#include "app/flow/launcher_context.h"
#include "platform/message_box.h"

namespace flow {

bool EstablishSignedNewest(LauncherContext& ctx, std::int32_t& latest, std::int32_t oldest) {
  if (!ctx.record) return true;
  // A client older than the oldest patchable version is told so and
  // nothing is patched or started: no record is needed for that.
  bool repair = ctx.repair_requested || ctx.local_version_unknown;
  if (!repair && ctx.current_local_version < oldest) return true;
  if (ctx.record->EstablishNewest(ctx, latest)) return true;
  ctx.Message(kUntrustedRecordText, kCaptionPatch, platform::kMbIconError);
  return false;
}

}  // namespace flow
