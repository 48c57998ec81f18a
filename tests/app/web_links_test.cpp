/*
 * Clicks link buttons by id and looks at what ShellRecorder collected. Three buttons take their
 * address from the service's page text numbers, so 41 gives RT-00000041, and the partner logo
 * opens the configured home page.
 */
#include <gtest/gtest.h>

#include "app/web_links.h"
#include "deployment.h"
#include "platform/shell_recorder.h"

TEST(WebLinks, EachButtonOpensItsPageWithTheVerbOpen) {
  app::SelectedService service;
  service.page_text_numbers[0] = 41;  // 1026
  service.page_text_numbers[1] = 38;  // 1025
  service.page_text_numbers[2] = 44;  // 1028
  const struct {
    int button;
    std::string address;
  } cases[] = {
      {app::kBoardButton, "RT-00000041"},
      {app::kServiceButton, "RT-00000038"},
      {app::kGuideButton, "RT-00000044"},
      {app::kPartnerLogoButton, deployment::kHomePage},
  };
  for (const auto& c : cases) {
    // A new recorder for each button, so the single request found is this button's own.
    platform::ShellRecorder shell;
    app::OpenWebLink(c.button, service);
    ASSERT_EQ(shell.Requests().size(), 1u) << c.button;
    EXPECT_EQ(shell.Requests()[0].verb, "open");
    EXPECT_EQ(shell.Requests()[0].file, c.address);
    EXPECT_EQ(shell.Requests()[0].parameters, "");
  }
}

TEST(WebLinks, TheNumberIsReadAtTheClickAndOtherIdsOpenNothing) {
  app::SelectedService service;
  service.page_text_numbers[0] = 41;
  platform::ShellRecorder shell;
  app::OpenWebLink(app::kBoardButton, service);
  // Changed between two clicks on the same button; an address remembered from the first click
  // would show up in the second request.
  service.page_text_numbers[0] = 35;
  app::OpenWebLink(app::kBoardButton, service);
  app::OpenWebLink(1008, service);
  ASSERT_EQ(shell.Requests().size(), 2u);
  EXPECT_EQ(shell.Requests()[0].file, "RT-00000041");
  EXPECT_EQ(shell.Requests()[1].file, "RT-00000035");
}
