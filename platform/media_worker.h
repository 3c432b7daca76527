#pragma once
// The one worker thread that picture downloads and video probes share (internal to platform/).
#include "platform/worker.h"

namespace ks {

/// The media worker, started on first use.
Worker& media_worker();

}  // namespace ks
