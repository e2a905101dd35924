#pragma once
// Temporary directories and a capturing device backend for the DOS service tests.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dos/devices.h"

namespace lorvane::platform::testing {

// A directory made for one test (under /tmp unless told), removed with everything in it
// afterwards.
class TempDir {
 public:
  explicit TempDir(const std::string& parent = "/tmp") {
    std::string pattern = parent + "/lorvane-dos-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }

  void write(const std::string& relative, const std::string& bytes) const {
    const std::filesystem::path file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
  }
  std::string read(const std::string& relative) const {
    std::ifstream in(path_ / relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void make_dir(const std::string& relative) const {
    std::filesystem::create_directories(path_ / relative);
  }
  bool exists(const std::string& relative) const {
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::symlink_status(path_ / relative, ignored));
  }

 private:
  std::filesystem::path path_;
};

// Makes a directory take no new entry while what is in it can still be written: its write bits
// off, or, for root (whom the bits do not stop), the file system's immutable flag. False when
// neither holds here.
inline void unlock_directory(const std::string& path) {
  if (::geteuid() == 0) {
    std::system(("chattr -i '" + path + "' 2>/dev/null").c_str());
  }
  ::chmod(path.c_str(), 0755);
}

inline bool lock_directory(const std::string& path) {
  if (::geteuid() == 0) {
    std::system(("chattr +i '" + path + "' 2>/dev/null").c_str());
  } else {
    ::chmod(path.c_str(), 0555);
  }
  const std::string probe = path + "/probe";
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return true;
  ::close(fd);
  ::unlink(probe.c_str());
  unlock_directory(path);
  return false;
}

// Records what every device open receives; printer ports can be switched off.
class CaptureDevices final : public DeviceBackend {
 public:
  struct Job {
    DeviceName device{};
    std::string bytes;
    bool closed = false;
  };

  std::unique_ptr<DeviceStream> open(DeviceName device) override {
    const bool printer =
        device == DeviceName::prn || device == DeviceName::lpt1 || device == DeviceName::lpt2;
    if (device == DeviceName::nul && !capture_nul) return nullptr;
    if (printer && !printers_present) return nullptr;
    jobs.push_back({device, {}, false});
    return std::make_unique<Stream>(jobs, jobs.size() - 1);
  }

  std::vector<Job> jobs;
  bool printers_present = true;
  bool capture_nul = false;

 private:
  class Stream final : public DeviceStream {
   public:
    Stream(std::vector<Job>& jobs, std::size_t index) : jobs_(jobs), index_(index) {}
    bool write(const std::uint8_t* data, std::size_t count) override {
      jobs_[index_].bytes.append(reinterpret_cast<const char*>(data), count);
      return true;
    }
    bool close() override {
      jobs_[index_].closed = true;
      return true;
    }

   private:
    std::vector<Job>& jobs_;
    std::size_t index_;
  };
};

// Descriptors this process has open.
inline std::size_t open_descriptor_count() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

}  // namespace lorvane::platform::testing
