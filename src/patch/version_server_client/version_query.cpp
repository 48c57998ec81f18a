#include "patch/version_server_client/version_query.h"

#include <thread>

#include "config/run_text.h"
#include "patch/version_server_client/patch_information.h"
#include "patch/version_server_client/version_settings.h"
#include "patch/version_server_client/version_socket.h"
#include "platform/message_box.h"

namespace {

// Run texts of the query's status line and of its failures.
enum : int {
  kTextNoSocketLibrary = 5,
  kTextNoSocket = 6,
  kTextNoConnection = 7,
  kTextCannotSend = 8,
  kTextNoReply = 9,
  kTextAskingServer = 60,
};

class QuerySteps {
 public:
  explicit QuerySteps(const VersionQueryRequest& request) : request_(request) {}

  // Yields and tells whether the query may go on.
  bool Continue() const {
    if (request_.yield)
      request_.yield();
    else
      std::this_thread::yield();
    return !(request_.stop_requested && request_.stop_requested());
  }
  // A failure of the server itself: the request's stand-in may answer.
  int Unreachable(int run_text, std::int32_t& latest, std::int32_t& oldest) const {
    if (request_.when_unreachable && request_.when_unreachable(latest, oldest)) return 1;
    if (request_.stop_requested && request_.stop_requested()) return 0;
    return Fail(run_text);
  }
  int Fail(int run_text) const {
    const char* text = GetRunText(run_text);
    if (request_.show_message)
      request_.show_message(text, kVersionQueryCaption, platform::kMbOk);
    else
      platform::ShowMessageBox(text, kVersionQueryCaption, platform::kMbOk);
    return 0;
  }
  void Status(int run_text) const {
    if (request_.show_status) request_.show_status(GetRunText(run_text));
  }

 private:
  // Held by reference, so the request must outlive this object.
  const VersionQueryRequest& request_;
};

bool ConnectToAServer(CVersionSocket& socket, const VersionQueryRequest& request) {
  if (request.admin_options_active && request.server_address) *request.server_address = request.vsip;
  std::string primary = request.server_address ? *request.server_address : std::string();
  int port = VersionServerPort();
  // Connect puts a fresh socket in place after a failed attempt, so the same object can try the
  // second address.
  return socket.Connect(primary.c_str(), port) || socket.Connect(request.svsip.c_str(), port);
}

// The reply counts when it lists at least one version and its oldest and
// newest entries are both positive.
bool ReplyIsValid(const PatchInformation& record) {
  int n = record.UsableVersionCount();
  // The n > 0 test comes first and guards versions[n - 1]; a count of 250 is limited to 100, so
  // the last entry read is versions[99].
  return n > 0 && record.versions[0] > 0 && record.versions[n - 1] > 0;
}

}  // namespace

int QueryVersionServer(const VersionQueryRequest& request, std::int32_t& latest, std::int32_t& oldest) {
  QuerySteps steps(request);
  CVersionSocket socket;
  steps.Status(kTextAskingServer);
  if (!steps.Continue()) return 0;
  if (!socket.Startup()) return steps.Fail(kTextNoSocketLibrary);
  if (!steps.Continue()) return 0;
  if (!socket.CreateSocket()) return steps.Fail(kTextNoSocket);
  if (!steps.Continue()) return 0;
  if (!ConnectToAServer(socket, request)) return steps.Unreachable(kTextNoConnection, latest, oldest);
  if (!steps.Continue()) return 0;
  if (!socket.WaitWritable()) return steps.Unreachable(kTextCannotSend, latest, oldest);
  static const char kRequest = '5';
  socket.Send(&kRequest, 1);
  if (!steps.Continue()) return 0;
  if (!socket.WaitReadable()) return steps.Unreachable(kTextNoReply, latest, oldest);
  PatchInformation& record = PatchInformationRecord();
  socket.ReceiveRecord(record);
  if (!steps.Continue()) return 0;
  if (!ReplyIsValid(record)) return steps.Unreachable(kTextNoReply, latest, oldest);
  socket.Close();
  // Entries run oldest first: a count of 3 with 10, 11, 12 gives latest 12 and oldest 10.
  latest = record.versions[record.UsableVersionCount() - 1];
  oldest = record.versions[0];
  return 1;
}
