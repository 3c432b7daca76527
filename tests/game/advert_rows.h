#pragma once
// Advert rows walked under their switches: each row names the requests it makes and the remote switch
// each is made under; it is run with every switch on, with each of its switches off in turn, and
// without the advert gateway, and what the simulated advert layer logged is compared with what that
// variant should ask for.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/log.h"
#include "game/services/adscalling.h"

namespace ks::test {

using Field = std::string adscalling::*;

struct Request {
  Field sw;  // nullptr: made under no switch
  const char* line;
};

struct AdVariant {
  bool gateway = true;
  Field off = nullptr;  // the switch turned off, if any
  const char* name() const { return gateway ? (off ? "one switch off" : "all switches on") : "no gateway"; }
};

inline std::vector<AdVariant> ad_variants(const std::vector<Request>& requests) {
  std::vector<AdVariant> out{{true, nullptr}};
  for (const Request& r : requests)
    if (r.sw && std::none_of(out.begin(), out.end(), [&](const AdVariant& v) { return v.off == r.sw; }))
      out.push_back({true, r.sw});
  out.push_back({false, nullptr});
  return out;
}

/// What the layer should be asked for under `v`: nothing without a gateway, and no request of a
/// switch that is off.
inline std::vector<std::string> expected_requests(const std::vector<Request>& requests, const AdVariant& v) {
  std::vector<std::string> out;
  if (v.gateway)
    for (const Request& r : requests)
      if (!r.sw || r.sw != v.off) out.push_back(r.line);
  return out;
}

/// The requests the layer was asked for since log line `from`, in order, without what became of them
/// ("-> not available").
inline std::vector<std::string> requests_logged(size_t from) {
  std::vector<std::string> out;
  const auto lines = log_lines();
  for (size_t i = from; i < lines.size(); ++i) {
    const std::string& t = lines[i].text;
    for (const char* op : {"ads: ShowBanner", "ads: HideBanner", "ads: HideAllBanners", "ads: ShowInterstitial",
                           "ads: ShowRewarded", "ads: ShowAppOpen"})
      if (t.starts_with(op)) {
        out.push_back(t.substr(0, t.find(" ->")));
        break;
      }
  }
  return out;
}

}  // namespace ks::test
