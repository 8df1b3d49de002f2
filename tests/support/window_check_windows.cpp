// Starts a program through its shortcut, as the Start menu does (the shortcut's target in
// the shortcut's working folder), waits until the program shows a top-level window with the given
// title, asks that window to close and waits for the program to end. Exits 0 when all of that
// happened within the deadline and the program ended with status 0; otherwise 1, with what was
// missing on standard error. Used by the Windows stage of scripts/test on the installed program.
//
//   pixhaul_window_check <shortcut .lnk> <window title> <deadline in seconds>

// The whole <windows.h> (the shell's header needs what the lean one leaves out), without
// the min/max macros; the shell's header after it.
#define NOMINMAX
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <string>
#include <thread>

namespace {

struct WindowSearch {
    DWORD process = 0;
    const wchar_t* title = nullptr;
    HWND found = nullptr;
};

BOOL CALLBACK matchWindow(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<WindowSearch*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t title[256] = {};
    GetWindowTextW(window, title, 256);
    if (owner == search->process && IsWindowVisible(window) &&
        std::wcscmp(title, search->title) == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND visibleWindow(DWORD process, const wchar_t* title) {
    WindowSearch search{process, title, nullptr};
    EnumWindows(matchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

int fail(const char* what) {
    std::fprintf(stderr, "window check: %s\n", what);
    return 1;
}

struct Shortcut {
    std::wstring target;
    std::wstring folder;
};

// The shortcut's target and working folder, read through the shell's own link object.
bool readShortcut(const wchar_t* path, Shortcut& out) {
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link))))
        return false;
    IPersistFile* file = nullptr;
    wchar_t target[MAX_PATH] = {};
    wchar_t folder[MAX_PATH] = {};
    const bool ok =
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
        SUCCEEDED(file->Load(path, STGM_READ)) &&
        SUCCEEDED(link->GetPath(target, MAX_PATH, nullptr, 0)) &&
        SUCCEEDED(link->GetWorkingDirectory(folder, MAX_PATH));
    if (file) file->Release();
    link->Release();
    out = {target, folder};
    return ok && target[0] != 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) return fail("usage: pixhaul_window_check <program> <title> <seconds>");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(_wtoi(argv[3]));

    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    Shortcut shortcut;
    if (!readShortcut(argv[1], shortcut)) return fail("the shortcut cannot be read");
    std::printf("window check: the shortcut starts %ls in %ls\n", shortcut.target.c_str(),
                shortcut.folder.c_str());

    SHELLEXECUTEINFOW start{};
    start.cbSize = sizeof start;
    start.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    start.lpFile = shortcut.target.c_str();
    start.lpDirectory = shortcut.folder.c_str();
    start.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&start) || !start.hProcess) return fail("the program did not start");
    const DWORD process = GetProcessId(start.hProcess);

    HWND window = nullptr;
    while (!(window = visibleWindow(process, argv[2]))) {
        if (WaitForSingleObject(start.hProcess, 0) == WAIT_OBJECT_0)
            return fail("the program ended without showing its window");
        if (std::chrono::steady_clock::now() > deadline) {
            TerminateProcess(start.hProcess, 1);
            return fail("the program showed no window of that title in time");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::printf("window check: the window is shown\n");

    PostMessageW(window, WM_CLOSE, 0, 0);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (WaitForSingleObject(start.hProcess, static_cast<DWORD>(std::max<long long>(
                                                left.count(), 0))) != WAIT_OBJECT_0) {
        TerminateProcess(start.hProcess, 1);
        return fail("the program did not end after its window was asked to close");
    }
    DWORD status = 1;
    GetExitCodeProcess(start.hProcess, &status);
    CloseHandle(start.hProcess);
    if (status != 0) return fail("the program ended with a non-zero status");
    std::printf("window check: the window closed and the program ended with status 0\n");
    return 0;
}
