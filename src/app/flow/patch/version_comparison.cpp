#include "app/flow/patch/version_comparison.h"

#include "app/flow/run/run_context.h"
#include "config/run_text.h"
#include "platform/message_box.h"

namespace flow {

int CompareVersions(LauncherContext& ctx, std::int32_t latest, std::int32_t oldest, std::int32_t& local) {
  ctx.YieldStep();
  local = ctx.current_local_version;
  if (local >= oldest) return local < latest ? 1 : 0;
  ctx.current_local_version = 0;
  ctx.Message(GetRunText(74), "Old Version", platform::kMbOk);
  return 0;
}

bool NeedsRepair(const LauncherContext& ctx, std::int32_t latest) {
  if (!ctx.engine.CanRepair()) return false;
  return ctx.local_version_unknown ||
         static_cast<std::uint32_t>(ctx.current_local_version) > static_cast<std::uint32_t>(latest);
}

}  // namespace flow
