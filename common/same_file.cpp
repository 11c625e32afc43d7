// Same-file detection with stat.
#include "common/same_file.hpp"

#include <cerrno>
#include <filesystem>

#include <sys/stat.h>

#include "common/failure.hpp"

namespace common {
namespace {

// The identity of the directory that path's last component lies in, and that component.
bool entry_of(const std::string& path, struct stat& directory, std::string& name) {
  const std::filesystem::path p(path);
  name = p.filename().string();
  const std::filesystem::path parent = p.has_parent_path() ? p.parent_path() : ".";
  return !name.empty() && ::stat(parent.c_str(), &directory) == 0;
}

bool same_identity(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

bool same_file(const std::string& a, const std::string& b) {
  struct stat a_status {};
  struct stat b_status {};
  const bool a_exists = ::stat(a.c_str(), &a_status) == 0;
  const int a_error = errno;
  const bool b_exists = ::stat(b.c_str(), &b_status) == 0;
  const int b_error = errno;
  if (a_exists && b_exists) {
    return same_identity(a_status, b_status);
  }
  if (a_exists || b_exists || a_error != ENOENT || b_error != ENOENT) {
    return false;
  }
  // Neither exists yet: the same name in the same directory is the same file to be.
  std::string a_name;
  std::string b_name;
  return entry_of(a, a_status, a_name) && entry_of(b, b_status, b_name) && a_name == b_name &&
         same_identity(a_status, b_status);
}

void refuse_same_file(const std::string& output, const char* output_role, const std::string& input,
                      const char* input_role) {
  struct stat status {};
  const bool device = ::stat(output.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
  if (!device && same_file(output, input)) {
    fail(1, "%s \"%s\" is the same file as %s \"%s\"\n", output_role, output.c_str(), input_role,
         input.c_str());
  }
}

}  // namespace common
