/*
 * Checks three small pieces, each on its own: the recorder that answers message boxes, the folder
 * overrides and the ticket plane order.
 */
#include <gtest/gtest.h>

#include "deployment.h"
#include "platform/folders.h"
#include "platform/message_box_recorder.h"

TEST(MessageBox, RecorderTakesBoxesAndAnswersInOrder) {
  platform::MessageBoxRecorder boxes;
  boxes.QueueAnswer(platform::kIdYes);
  EXPECT_EQ(platform::ShowMessageBox("Go on?", "Tolmark", platform::kMbYesNo), platform::kIdYes);
  // The one queued answer went to the first box, so this one gets the default, No.
  EXPECT_EQ(platform::ShowMessageBox("Again?", "Tolmark", platform::kMbYesNo), platform::kIdNo);
  EXPECT_EQ(platform::ShowMessageBox("Done", "Tolmark", platform::kMbOk), platform::kIdOk);
  ASSERT_EQ(boxes.Boxes().size(), 3u);
  EXPECT_EQ(boxes.Boxes()[1].text, "Again?");
}

TEST(Folders, OverridesReplaceTheSystemFoldersUntilCleared) {
  std::string system_temp = platform::TempFolder();
  platform::OverrideTempFolder("scratch/");
  EXPECT_EQ(platform::TempFolder(), "scratch/");
  platform::OverrideTempFolder("");
  EXPECT_EQ(platform::TempFolder(), system_temp);
  EXPECT_FALSE(platform::WindowsFolder().empty());
}

TEST(Deployment, TicketPlaneOrderIsAPermutation) {
  int seen = 0;
  // Sets one bit per entry: 0, 1, 1, 3 would give 0xB, not 0xF.
  for (int p : deployment::kTicketPlaneOrder) seen |= 1 << p;
  EXPECT_EQ(seen, 0xF);
}
