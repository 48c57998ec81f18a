// The server's delete list ("delete.txt"): one install-relative path per
// line (LF or CRLF), a folder ending with "\". It comes from the network,
// so only lines naming something inside the install folder are taken.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace deletelist {

struct Item {
  std::string path;  // as the line gives it, relative to the install folder
  bool folder;       // ends with "\": the folder's files, then the folder
};

// The items of the list in its order; lines that the client path rule
// refuses (empty ones, those leaving the install folder or naming it
// itself, devices, the launcher's trust state) are passed over.
std::vector<Item> Read(std::string_view text);

}  // namespace deletelist
