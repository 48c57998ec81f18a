/*
 * Turns a click on a web button into a page opened by the shell. The button id picks either the
 * deployment's home page or a run text whose number sits in the selected-service block, and an
 * empty address ends the click with nothing opened.
 */
#include "app/web_links.h"

#include <thread>

#include "config/run_text.h"
#include "deployment.h"
#include "platform/shell.h"

namespace app {

namespace {
std::string PageText(int number) {
  // A null text becomes "", since a std::string must not be built from a null pointer.
  const char* text = GetRunText(number);
  return text ? text : "";
}
}  // namespace

std::string WebLinkAddress(int button, const SelectedService& service) {
  // page_text_numbers holds the pages of 1026, 1025 and 1028, in that order.
  switch (button) {
    case kPartnerLogoButton: return deployment::kHomePage;
    case kBoardButton: return PageText(service.page_text_numbers[0]);
    case kServiceButton: return PageText(service.page_text_numbers[1]);
    case kGuideButton: return PageText(service.page_text_numbers[2]);
    default: return std::string();
  }
}

void OpenWebLink(int button, const SelectedService& service) {
  std::string address = WebLinkAddress(button, service);
  if (address.empty()) return;
  std::this_thread::yield();
  platform::ShellOpen(address);
  std::this_thread::yield();
}

}  // namespace app
