// The partner logo and the three web buttons open pages in the user's
// browser. The addresses of the web buttons are run texts, so every service
// can point them elsewhere without a new launcher.
#pragma once

#include <string>

#include "app/selected_service.h"

namespace app {

enum WebLinkButton : int {
  kPartnerLogoButton = 1019,
  kServiceButton = 1025,
  kBoardButton = 1026,
  kGuideButton = 1028,
};

// The address a button opens, read from the block at the moment of the
// click; "" for another id.
std::string WebLinkAddress(int button, const SelectedService& service);

// The click: yield, shell "open" of the address, yield. The shell's answer
// is not reported.
void OpenWebLink(int button, const SelectedService& service);

}  // namespace app
