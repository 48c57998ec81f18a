#include "platform/diagnostics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Collector : public platform::DiagnosticSink {
 public:
  void WriteDiagnostic(const std::string& text) override { texts.push_back(text); }
  std::vector<std::string> texts;
};

// With a sink every diagnostic reaches it whole, longer ones too, and
// nothing goes to the standard output; without one they go there as before.
TEST(Diagnostics, GoToTheSinkWholeOrToTheStandardOutput) {
  Collector collector;
  const std::string path(300, 'p');
  testing::internal::CaptureStdout();
  EXPECT_EQ(platform::SetDiagnosticSink(&collector), nullptr);
  TOLMARK_DIAGNOSTIC(" extracting: %s\n", path.c_str());
  TOLMARK_DIAGNOSTIC("error %d with zipfile\n", -103);
  EXPECT_EQ(platform::SetDiagnosticSink(nullptr), &collector);
  TOLMARK_DIAGNOSTIC("too many files in zip file.\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "too many files in zip file.\n");
  EXPECT_EQ(collector.texts,
            (std::vector<std::string>{" extracting: " + path + "\n", "error -103 with zipfile\n"}));
}

}  // namespace
