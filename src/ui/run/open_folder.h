#pragma once
// Shows a folder in the system file browser after a run: Explorer on Windows, the desktop's
// default handler elsewhere. Nothing goes through a shell, and the browser is not waited
// for; a failure to start it is ignored.
//
// The opener is replaceable so that tests can see the call instead of starting a browser.
//
// Thread-safety: UI thread only.

#include <functional>
#include <string>

namespace pixhaul::ui {

using FolderOpener = std::function<void(const std::string& path)>;

// Does nothing for a path that is empty or only white space; otherwise hands the path,
// untrimmed, to the current opener.
void openFolder(const std::string& path);

// Installs `opener` (empty: the system's again) and returns the one it replaces.
FolderOpener setFolderOpener(FolderOpener opener);

// The system's opener.
void openInFileBrowser(const std::string& path);

}  // namespace pixhaul::ui
