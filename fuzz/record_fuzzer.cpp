// Any bytes as a signed version record, as a record's body on its own (the
// reader the launcher reaches once the signatures have verified; verifying
// is the library's work, left out so that every input reaches the reader),
// and as a stored trust state. A body that reads must come back the same
// from the publisher's writer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "patch/trust/record.h"
#include "patch/trust/record_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string why;
  trust::Record record;
  std::string_view body;
  std::vector<trust::KeySignature> signatures;
  if (trust::ParseRecord(text, &record, &body, &signatures, &why) && body.size() > text.size()) std::abort();
  trust::Record read;
  if (trust::ParseRecordBody(text, &read, &why)) {
    const std::string written = trust::FormatRecordBody(read);
    trust::Record again;
    if (!trust::ParseRecordBody(written, &again, &why) || trust::FormatRecordBody(again) != written) std::abort();
  }
  trust::State state;
  (void)trust::ParseState(text, &state, &why);
  return 0;
}
