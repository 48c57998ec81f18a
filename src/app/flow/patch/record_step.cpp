#include "app/flow/patch/record_step.h"

#include <string>

#include "app/flow/run/run_context.h"
#include "patch/engine/write_failure.h"
#include "platform/message_box.h"

namespace flow {
namespace {

// The server is blamed only when the fault may be its own.
const char* RefusalText(const RecordPort& record) {
  if (record.DiskFull()) return engine::kDiskFullText;
  return record.ClockSuspect() ? kUntrustedRecordClockText : kUntrustedRecordText;
}

}  // namespace

RecordVerdict EstablishSignedNewest(LauncherContext& ctx, std::int32_t& latest, std::int32_t& oldest) {
  if (!ctx.record) return RecordVerdict::kGoOn;
  // With the key even "too old" and "up to date" are the record's to say:
  // the version server is asked first, but only as a hint.
  if (ctx.record->EstablishNewest(ctx, latest, oldest)) return RecordVerdict::kGoOn;
  std::string why;
  if (!ctx.repair_requested && ctx.record->MayPlayUnverified(ctx, &why)) {
    ctx.view.LogDiagnostic("could not check for updates, so none was installed; starting version " +
                           std::to_string(ctx.current_local_version) +
                           ", the newest this launcher verified before");
    return RecordVerdict::kPlayInstalled;
  }
  ctx.view.LogDiagnostic("the installed client cannot be started unverified: " + why);
  ctx.Message(RefusalText(*ctx.record), kCaptionPatch, platform::kMbIconError);
  return RecordVerdict::kRefused;
}

void NoteInstalled(LauncherContext& ctx, std::int32_t version) {
  if (ctx.record) ctx.record->NoteInstalled(ctx, version);
}

}  // namespace flow
