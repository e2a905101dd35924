#include "platform/dos/dos.h"

#include <array>
#include <utility>

namespace lorvane::platform {

namespace {
constexpr int max_drives = 26;
}  // namespace

struct Dos::Impl {
  struct Drive {
    bool mapped = false;
    std::string root;
    std::string current;  // relative to root, '/' separated, real names; empty at the root
  };
  std::array<Drive, max_drives> drives;
  DeviceBackend* devices = nullptr;
};

Dos::Dos(std::vector<DriveMapping> drives, int current_drive, DeviceBackend& devices)
    : impl_(std::make_unique<Impl>()) {
  impl_->devices = &devices;
  for (DriveMapping& mapping : drives) {
    const int index = (mapping.letter | 0x20) - 'a';
    if (index < 0 || index >= max_drives) continue;
    Impl::Drive& drive = impl_->drives[index];
    drive.mapped = true;
    drive.root = std::move(mapping.root);
    drive.current = std::move(mapping.start_directory);
  }
  if (drive_mapped(current_drive)) current_drive_ = current_drive;
}

Dos::~Dos() = default;

int Dos::select_drive(int drive) {
  if (drive_mapped(drive)) current_drive_ = drive;
  return logical_drive_count();
}

int Dos::logical_drive_count() const {
  int count = 0;
  for (int index = 0; index < max_drives; ++index) {
    if (impl_->drives[index].mapped) count = index + 1;
  }
  return count;
}

bool Dos::drive_mapped(int drive) const {
  return drive >= 0 && drive < max_drives && impl_->drives[drive].mapped;
}

std::string Dos::host_directory(int drive) const {
  if (!drive_mapped(drive)) return {};
  const Impl::Drive& entry = impl_->drives[drive];
  return entry.current.empty() ? entry.root : entry.root + "/" + entry.current;
}

}  // namespace lorvane::platform
