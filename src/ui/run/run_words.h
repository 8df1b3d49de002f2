#pragma once
// The window's words for a copy run: the sentence that ends it in the activity panel (and
// closes its log), what the close confirmation says of a run under way, and the
// destination's short name used in both ("pix-hauled on your Desktop"). Each is a function
// of the engine's counts alone; no sentence of a run's end is written anywhere else.
//
// Thread-safety: pure functions; safe from any thread.

#include <cstdint>
#include <string>

#include "worker/base/catalog.h"
#include "worker/base/destination.h"
#include "worker/copying/run.h"

namespace pixhaul::ui {

struct StatusMessage {
    std::string text;
    std::string color;  // a theme colour name
    friend bool operator==(const StatusMessage&, const StatusMessage&) = default;
};

// What the end of a run names besides the engine's counts.
struct RunPlace {
    worker::DestinationPlace place;  // where the copies go
    std::string skuFamily;           // the SKU entry, trimmed; empty when none
};

// The run's end in one paragraph and its colour: how it ended, with the files copied,
// already there and failed told apart, and the folders left out because LucidLink did not
// answer for them.
StatusMessage endStatus(const worker::RunResult& result, const RunPlace& where);

// A run under way that waits for its filespace, gone after `atLoss`: how far it got, and that
// it waits.
StatusMessage waitingStatus(const worker::Progress& atLoss);

// The words of the button that tries again the files a run left (`left` of them, `failed`
// of those failed): "Try the 3 failed files again" when every one failed, else "Copy the 52
// remaining files".
std::string retryWords(std::int64_t left, std::int64_t failed);

// A press of the start button with no home folder to copy into.
StatusMessage noHomeFolderStatus();

// How far a run under way has come: "2 of 8 files copied, 3 failed so far" (with "1 already
// there" between them when the destination held some), then the bytes in brackets once any
// are planned; "No files copied yet" before the first report.
std::string progressSoFar(const worker::Progress& report);

// "<folder> on your Desktop" when it lies directly in a folder named "Desktop", else
// "<folder> in your home folder".
std::string destPhraseOf(const worker::DestinationPlace& place);

}  // namespace pixhaul::ui
