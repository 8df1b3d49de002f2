#pragma once
// scan: the probes of one year, strictly one after another, each bounded by the time-out.
//
// First the mount; then, for every brand of the brand table in table order, its folder for
// the year and, when that exists, the folder of each product type in it (luminaires, then
// fans): at most 37 probes. The first probe that
// does not answer in time ends the scan with an empty result and ok false; nothing gathered
// before it is kept. Negative answers are normal results.
//
// Thread-safety: callable from any thread; blocks for up to one time-out per probe, so never
// call it on the UI thread. The probe slots are copied into each probe's own thread, so a
// probe that answers after the scan has ended touches nothing of the caller's.

#include <chrono>
#include <string>

#include "ui/drive/check_result.h"
#include "ui/drive/drive_types.h"

namespace pixhaul::ui {

// The key of a brand's product type folder in yearAvail::types ("/" on every platform).
std::string typeKey(const std::string& brandFolder, const std::string& productType);
// The key of a brand's fans folder in yearAvail::types.
std::string fansKey(const std::string& brandFolder);

CheckOutcome scan(const probe& p, const std::string& year,
                  std::chrono::steady_clock::duration timeout);

}  // namespace pixhaul::ui
