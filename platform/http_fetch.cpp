#include "platform/http_fetch.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>

#include <fmt/format.h>

namespace ks::http {
namespace {

void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
  std::string* body;
  size_t max_bytes;
  bool too_big = false;
  const std::atomic<bool>* cancel;
};

size_t on_data(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  if (t->body->size() + n > t->max_bytes) {
    t->too_big = true;
    return 0;  // makes curl stop with a write error
  }
  t->body->append(data, n);
  return n;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  return (t->cancel && t->cancel->load()) ? 1 : 0;
}

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return out;
}

}  // namespace

bool is_fetchable(std::string_view url) {
  const std::string l = lower(url.substr(0, 8));
  return l.rfind("http://", 0) == 0 || l.rfind("https://", 0) == 0 || l.rfind("file://", 0) == 0;
}

std::string loggable(std::string_view url) {
  const size_t scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) return std::string(url.substr(0, url.find_first_of("?#")));
  const size_t host_start = scheme_end + 3;
  size_t path_start = url.find('/', host_start);
  if (path_start == std::string_view::npos) path_start = url.size();
  std::string_view authority = url.substr(host_start, path_start - host_start);
  if (const size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view rest = url.substr(path_start);
  rest = rest.substr(0, rest.find_first_of("?#"));
  return fmt::format("{}://{}{}", url.substr(0, scheme_end), authority, rest);
}

Result get(const std::string& url, const Limits& limits, const std::atomic<bool>* cancel) {
  global_init();
  Result r;
  if (!is_fetchable(url)) {
    r.error = "not an http, https or file address";
    return r;
  }
  CURL* c = curl_easy_init();
  if (!c) {
    r.error = "cannot start a transfer";
    return r;
  }
  Transfer t{&r.body, limits.max_bytes, false, cancel};
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https,file");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 3L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, limits.connect_timeout_ms);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, limits.total_timeout_ms);
  if (!limits.stop_at_limit) curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits.max_bytes));
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // worker threads: no alarm signals for name look-ups
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_data);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_USERAGENT, "kerbside");
  char detail[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detail);

  const CURLcode code = curl_easy_perform(c);
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
  curl_easy_cleanup(c);

  if (t.too_big && limits.stop_at_limit && (r.status == 0 || (r.status >= 200 && r.status < 300)))
    r.ok = true;
  else if (t.too_big || code == CURLE_FILESIZE_EXCEEDED)
    r.error = fmt::format("over the size limit of {} bytes", limits.max_bytes);
  else if (code == CURLE_ABORTED_BY_CALLBACK)
    r.error = "cancelled";
  else if (code == CURLE_OPERATION_TIMEDOUT)
    r.error = fmt::format("no complete answer within {} ms", limits.total_timeout_ms);
  else if (code != CURLE_OK)
    r.error = detail[0] ? std::string(detail) : std::string(curl_easy_strerror(code));
  else if (r.status != 0 && (r.status < 200 || r.status >= 300))
    r.error = fmt::format("HTTP status {}", r.status);
  else
    r.ok = true;
  if (!r.ok) r.body.clear();
  return r;
}

std::string library_version() {
  global_init();
  return curl_version_info(CURLVERSION_NOW)->version;
}

bool supports_https() {
  global_init();
  const curl_version_info_data* v = curl_version_info(CURLVERSION_NOW);
  for (const char* const* p = v->protocols; p && *p; ++p)
    if (std::strcmp(*p, "https") == 0) return true;
  return false;
}

}  // namespace ks::http
