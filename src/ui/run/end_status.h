#pragma once
// The sentence that ends a copy run in the activity panel, and the destination's short
// name used in it ("pix-hauled on your Desktop").
//
// Thread-safety: pure functions; safe from any thread.

#include <cstdint>
#include <string>

#include "worker/base/destination.h"
#include "worker/base/error.h"

namespace pixhaul::ui {

struct StatusMessage {
    std::string text;
    std::string color;  // a theme colour name
    friend bool operator==(const StatusMessage&, const StatusMessage&) = default;
};

// What a run's outcome says to the user: the first of ten cases that applies.
// `lastTotal` is the last reported file total, `lastLine` the last log line.
StatusMessage endStatus(std::int64_t copied, const worker::Error& err, std::int64_t lastTotal,
                        bool progressSeen, const std::string& lastLine, const std::string& dest);

// "<folder> on your Desktop" when it lies directly in a folder named "Desktop", else
// "<folder> in your home folder".
std::string destPhraseOf(const worker::DestinationPlace& place);

}  // namespace pixhaul::ui
