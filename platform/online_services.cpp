#include "platform/online_services.h"

#include <filesystem>

#include "engine/assets.h"
#include "engine/main_thread.h"
#include "platform/http_fetch.h"

namespace ks {
namespace {
std::string g_forced_missing;

DependencyStatus check_now() {
  if (!g_forced_missing.empty()) return {false, "missing: " + g_forced_missing};
  if (!http::supports_https()) return {false, "missing: libcurl with https (" + http::library_version() + ")"};
  std::error_code ec;
  if (!std::filesystem::is_regular_file(assets_dir() / "remote_config" / "template.json", ec))
    return {false, "missing: the shipped remote template"};
  return {true, "available"};
}
}  // namespace

std::shared_ptr<DependencyCheck> check_online_dependencies() {
  auto check = std::make_shared<DependencyCheck>();
  DependencyStatus status = check_now();
  post_to_main_thread([check, status = std::move(status)] {
    check->status = status;
    check->finish();
  });
  return check;
}

void set_missing_dependency(std::string what) { g_forced_missing = std::move(what); }

}  // namespace ks
