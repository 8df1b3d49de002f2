#pragma once
// Shows a folder in the system file browser after a run: Explorer on Windows, the desktop's
// default handler elsewhere. Nothing goes through a shell, and the browser is not waited
// for; a failure to start it is ignored.
//
// The opener comes with the screen's services (ui/app/services.h), so that tests see the
// call instead of starting a browser.
//
// Thread-safety: UI thread only.

#include <functional>
#include <string>

namespace pixhaul::ui {

using FolderOpener = std::function<void(const std::string& path)>;

// Does nothing for a path that is empty or only white space; otherwise hands the path,
// untrimmed, to `opener` (empty: the system's).
void openFolder(const FolderOpener& opener, const std::string& path);

// The system's opener.
void openInFileBrowser(const std::string& path);

}  // namespace pixhaul::ui
