#pragma once
// Frame pacing for the whole run: one instance survives scene changes; a machine with more than
// 3000 MB runs at the screen's refresh rate, others at 60; the screen never dims; vsync is off on a
// mobile platform; and the log's terminal output is switched off. The log file in the data folder and
// the dump keep every line, and a run asked to be verbose keeps its terminal output as well.
#include "engine/component.h"

namespace ks {

class FPSSettings : public Component {
 public:
  std::string_view type_name() const override { return "FPSSettings"; }

  /// Device memory in megabytes, as last read.
  float DeviceRam = 0.0f;
  static inline FPSSettings* instance = nullptr;
  /// Set by the command line's --verbose: the terminal keeps the log.
  static inline bool keep_terminal_log = false;

  ~FPSSettings() override;
  void SetFPS();
  void DisableLogging();

  void dump(nlohmann::json& entry) const override;

 protected:
  void on_created() override;
};

}  // namespace ks
