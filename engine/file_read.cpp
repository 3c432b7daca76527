#include "engine/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

namespace ks {
namespace {

std::string size_text(size_t bytes) {
  if (bytes >= (size_t(1) << 20) && bytes % (size_t(1) << 20) == 0) return fmt::format("{} MiB", bytes >> 20);
  if (bytes >= 1024 && bytes % 1024 == 0) return fmt::format("{} KiB", bytes >> 10);
  return fmt::format("{} bytes", bytes);
}

template <class Buffer>
std::optional<std::string> read_into(const std::filesystem::path& file, size_t max_bytes, Buffer& out) {
  out.clear();
  // O_NONBLOCK keeps a FIFO put where a file should be from hanging the start; it does not change
  // how a regular file reads.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::string(std::strerror(errno));
  struct stat st {};
  std::optional<std::string> err;
  if (::fstat(fd, &st) != 0) {
    err = std::strerror(errno);
  } else if (S_ISDIR(st.st_mode)) {
    err = "is a folder, not a file";
  } else if (!S_ISREG(st.st_mode)) {
    err = "is not a regular file";
  } else if (static_cast<unsigned long long>(st.st_size) > max_bytes) {
    err = fmt::format("is larger than {}", size_text(max_bytes));
  } else {
    out.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < out.size()) {
      const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        err = std::strerror(errno);
        break;
      }
      if (n == 0) break;  // shrank while we read: keep what was there
      done += static_cast<size_t>(n);
    }
    out.resize(done);
  }
  ::close(fd);
  if (err) out.clear();
  return err;
}

}  // namespace

std::optional<std::string> read_file_bytes(const std::filesystem::path& file, size_t max_bytes,
                                           std::vector<uint8_t>& out) {
  return read_into(file, max_bytes, out);
}

std::optional<std::string> read_file_text(const std::filesystem::path& file, size_t max_bytes, std::string& out) {
  return read_into(file, max_bytes, out);
}

}  // namespace ks
