// The selected-service block: which server group, nation and service type
// this run serves, with the addresses and names that follow from it. The
// startup sequence fills it (it is part of the launcher's context); the
// launch, the local files, the registry and the web links read it.
#pragma once

#include <cstdint>
#include <string>

namespace app {

// Index of each web button's word in SelectedService::button_words.
enum ButtonWord : int { kWord1027 = 0, kWord1026 = 1, kWord1025 = 2, kWord1028 = 3 };

struct SelectedService {
  std::int32_t service_file_tag = 0;
  std::int32_t server_group = 0;
  std::int32_t nation = 0;
  std::int32_t service_type = 0;
  std::string version_server_address;
  std::string service_folder_name;
  // Bit 0 shows the button, bit 1 enables it; the word of 1027 also selects
  // notice mode and the region choice.
  std::uint32_t button_words[4] = {};
  // Run text numbers of the pages of buttons 1026, 1025 and 1028.
  std::int32_t page_text_numbers[3] = {};
  std::string return_page_address;
  std::string install_path_item_name;

  // Both bits of the word of 1027: notice mode (with a server group) and the region choice.
  bool HasRegionChoice() const { return (button_words[kWord1027] & 3u) == 3u; }
};

}  // namespace app
