// The taskbar button's progress on Windows, through the shell's ITaskbarList3. Qt's Windows
// platform initialises COM only for some of its own features, so the progress joins the UI
// thread to COM itself, for as long as it lives.
#include <windows.h>
#include <shobjidl.h>

#include <QPointer>
#include <QWidget>

#include "ui/run/taskbar_progress.h"

namespace pixhaul::ui {
namespace {

class WindowsTaskbarProgress final : public TaskbarProgress {
  public:
    explicit WindowsTaskbarProgress(QWidget* window) : window_(window) {}

    ~WindowsTaskbarProgress() override {
        if (list_ != nullptr) list_->Release();
        if (comJoined_) CoUninitialize();
    }

    void showProgress(std::int64_t done, std::int64_t total, TaskbarMood mood) override {
        ITaskbarList3* list = taskbar();
        if (list == nullptr) return;
        const HWND hwnd = handle();
        if (total <= 0) {
            // The paused state needs a value to show: none done yet.
            if (mood == TaskbarMood::Paused) list->SetProgressValue(hwnd, 0, 1);
            list->SetProgressState(hwnd, stateOf(mood, TBPF_INDETERMINATE));
            return;
        }
        list->SetProgressValue(hwnd, static_cast<ULONGLONG>(done), static_cast<ULONGLONG>(total));
        list->SetProgressState(hwnd, stateOf(mood, TBPF_NORMAL));
    }

    void clear() override {
        if (ITaskbarList3* list = taskbar()) list->SetProgressState(handle(), TBPF_NOPROGRESS);
    }

  private:
    static TBPFLAG stateOf(TaskbarMood mood, TBPFLAG going) {
        switch (mood) {
            case TaskbarMood::Normal:
                break;
            case TaskbarMood::Failed:
                return TBPF_ERROR;
            case TaskbarMood::Paused:
                return TBPF_PAUSED;
        }
        return going;
    }

    HWND handle() const { return reinterpret_cast<HWND>(window_->winId()); }

    // Made on first use, when the window has its taskbar button; null when the shell has no
    // taskbar (then nothing is shown).
    ITaskbarList3* taskbar() {
        if (window_ == nullptr) return nullptr;
        if (list_ == nullptr && !tried_) {
            tried_ = true;
            // S_OK or S_FALSE: joined (to be left again); RPC_E_CHANGED_MODE: the thread is
            // already in COM's other apartment model, which serves as well.
            comJoined_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
            ITaskbarList3* list = nullptr;
            if (SUCCEEDED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER,
                                           IID_ITaskbarList3, reinterpret_cast<void**>(&list)))) {
                if (SUCCEEDED(list->HrInit())) {
                    list_ = list;
                } else {
                    list->Release();
                }
            }
        }
        return list_;
    }

    QPointer<QWidget> window_;
    ITaskbarList3* list_ = nullptr;
    bool tried_ = false;
    bool comJoined_ = false;
};

}  // namespace

std::unique_ptr<TaskbarProgress> newTaskbarProgress(QWidget* window) {
    return std::make_unique<WindowsTaskbarProgress>(window);
}

}  // namespace pixhaul::ui
