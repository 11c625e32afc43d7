// Why a run ended early: the one stop reason of both searches, every driver, the command line's
// summaries and exit statuses, and every front end.
#pragma once

namespace common {

// none for a run that searched every query vertex. The values are stored in an atomic int by
// the searches' run control, and are stable.
enum class StopReason : int {
  none = 0,
  interrupted = 1,  // a signal, or a front end's stop
  max_results = 2,
  time_limit = 3,
  failed = 4,
};

}  // namespace common
