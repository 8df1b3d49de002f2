#include <windows.h>

#include <QObject>
#include <QWidget>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "one_window.h"

namespace pixhaul::program {
namespace {

using namespace std::chrono_literals;

// How long a later start tries to reach a first one that is still starting up.
constexpr auto kAskFor = 3s;
constexpr auto kAskAgainAfter = 50ms;
constexpr UINT kAnswerWithinMs = 3000;

constexpr const wchar_t* kWindowClass = L"pix-haul.session";

std::wstring wide(const std::string& text) { return QString::fromStdString(text).toStdWString(); }

UINT comeForwardMessage() {
    static const UINT message = RegisterWindowMessageW(L"pix-haul.come-forward");
    return message;
}

LRESULT CALLBACK claimWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

class WindowsClaim final : public SessionClaim {
  public:
    WindowsClaim(HANDLE mutex, const std::wstring& name) : mutex_(mutex) {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = claimWindowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kWindowClass;
        RegisterClassW(&windowClass);  // fails harmlessly when already registered
        // A message-only window: never shown, found by its class and the session's name.
        window_ = CreateWindowExW(0, kWindowClass, name.c_str(), 0, 0, 0, 0, 0, HWND_MESSAGE,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
        if (window_) SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~WindowsClaim() override {
        if (window_) DestroyWindow(window_);
        CloseHandle(mutex_);
    }

    void onRequest(std::function<void()> handler) override {
        handler_ = std::move(handler);
        for (; pending_ > 0; --pending_) handler_();
    }

    // Answered after the message has returned, so the later start is not kept waiting.
    void requested() {
        QMetaObject::invokeMethod(
            &context_,
            [this] {
                if (handler_)
                    handler_();
                else
                    ++pending_;
            },
            Qt::QueuedConnection);
    }

  private:
    QObject context_;  // what is still queued for the claim goes with it
    HANDLE mutex_;
    HWND window_ = nullptr;
    std::function<void()> handler_;
    int pending_ = 0;
};

LRESULT CALLBACK claimWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == comeForwardMessage()) {
        auto* claim = reinterpret_cast<WindowsClaim*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (claim) claim->requested();
        return 1;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Finds the first start's window (it may not be made yet while that start comes up), lets
// its process take the foreground, which only the program the user just started may grant,
// and asks it to come forward.
void askFirst(const std::wstring& name) {
    const auto deadline = std::chrono::steady_clock::now() + kAskFor;
    HWND first = nullptr;
    while (!(first = FindWindowExW(HWND_MESSAGE, nullptr, kWindowClass, name.c_str()))) {
        if (std::chrono::steady_clock::now() >= deadline) return;
        std::this_thread::sleep_for(kAskAgainAfter);
    }
    DWORD process = 0;
    GetWindowThreadProcessId(first, &process);
    if (process != 0) AllowSetForegroundWindow(process);
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(first, comeForwardMessage(), 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK,
                        kAnswerWithinMs, &answer);
}

}  // namespace

ClaimResult claimSession(const std::string& name) {
    const std::wstring wideName = wide(name);
    HANDLE mutex = CreateMutexW(nullptr, FALSE, (L"Local\\" + wideName).c_str());
    if (mutex == nullptr) return {};
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        askFirst(wideName);
        return {nullptr, true};
    }
    return {std::make_unique<WindowsClaim>(mutex, wideName), false};
}

void comeForward(QWidget* window) {
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
    // Allowed since the later start granted it; Qt alone only flashes the taskbar button.
    SetForegroundWindow(reinterpret_cast<HWND>(window->winId()));
}

}  // namespace pixhaul::program
