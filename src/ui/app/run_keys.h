#pragma once
// The keys that start a copy: Ctrl+Return (or Ctrl+Enter on the keypad) anywhere in the
// window presses the start/stop button, and so does Return in the SKU family field, the
// form's last entry, once it is filled in. Either does only what a click on the button would
// do: nothing while the button is disabled. Ctrl+P anywhere in the window presses the pause
// button (Pause, or Resume while paused) while a run shows it.
//
// Thread-safety: UI thread only.

class QLineEdit;
class QPushButton;
class QWidget;

namespace pixhaul::ui {

void installRunKeys(QWidget* window, QPushButton* runBtn, QLineEdit* sku);
void installPauseKey(QWidget* window, QPushButton* pauseBtn);

}  // namespace pixhaul::ui
