// Feeds random directory contents to the short-name mapper and random DOS paths to the DOS
// services over a small tree: no crash, every short name a unique printable 8.3 name, no path
// ever leaving its drive, no handle left open.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/short_names.h"

namespace {

using namespace lorvane::platform;

class NoDevices final : public DeviceBackend {
 public:
  std::unique_ptr<DeviceStream> open(DeviceName) override { return nullptr; }
};

// The tree every run looks at, made once and removed at exit.
struct Tree {
  Tree() {
    std::string pattern = "/tmp/lorvane-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    root = pattern;
    namespace fs = std::filesystem;
    for (const char* dir : {"Docs/Sub", "Long Directory Name", ".hidden", "caf\xC3\xA9"}) {
      fs::create_directories(fs::path(root) / dir);
    }
    for (const char* file : {"readme.txt", "README.TXT", "Docs/a.txt", "Docs/Sub/long name.text",
                             "caf\xC3\xA9/x\x1b.txt", "prn.txt"}) {
      std::ofstream(fs::path(root) / file) << "x";
    }
  }
  ~Tree() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  std::string root;
};

void check_short_names(const std::vector<std::string>& names) {
  const std::vector<std::string> shorts = make_short_names(names);
  if (shorts.size() != names.size()) std::abort();
  std::set<std::string> seen;
  std::set<std::string> real_keys;
  for (const std::string& name : names) real_keys.insert(upper_ascii(name));
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& name = shorts[i];
    if (!is_valid_short_name(name) || upper_ascii(name) != name) std::abort();
    if (!seen.insert(name).second) std::abort();
    // Only an entry's own real name may look like its short name.
    if (real_keys.count(name) != 0 && upper_ascii(names[i]) != name) std::abort();
  }
}

void check_path(Dos& dos, const std::string& root, const std::string& path) {
  std::string host;
  if (dos.host_path(path, host) == dos_error::none && host.compare(0, root.size(), root) != 0) {
    std::abort();
  }
  std::uint8_t attr = 0;
  dos.get_attributes(path, attr);
  FindData data;
  for (DosError error = dos.find_first(path, 0xFF, data); error == dos_error::none;
       error = dos.find_next(data)) {
    if (data.name.empty() || data.name.size() > 12) std::abort();
    for (const char c : data.name) {
      if (c <= 0x20 || c >= 0x7F) std::abort();
    }
  }
  DosHandle handle = 0;
  if (dos.open(path, OpenMode::read, handle) == dos_error::none) dos.close(handle);
  if (dos.change_directory(path) == dos_error::none) {
    std::string current;
    dos.get_current_directory(2, current);
    dos.change_directory("\\");
  }
  if (dos.open_handle_count() != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Tree tree;
  static NoDevices devices;
  if (size == 0) return 0;
  const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 0) {
    std::set<std::string> unique;
    std::size_t start = 0;
    while (start <= input.size() && unique.size() < 256) {
      const std::size_t end = std::min(input.find('\0', start), input.size());
      std::string name = input.substr(start, end - start);
      // Real names are never empty and hold no '/'.
      if (!name.empty() && name.find('/') == std::string::npos) unique.insert(std::move(name));
      start = end + 1;
    }
    check_short_names({unique.begin(), unique.end()});
  } else if (input.find('\0') == std::string::npos && (input.empty() || input.front() != '/')) {
    Dos dos({{'C', tree.root, ""}}, 2, devices);
    check_path(dos, tree.root, input);
  }
  return 0;
}
