// Lists in words: "a", "a and b", "a, b and c" (no comma before the "and").
// Thread-safety: pure; any thread.
#pragma once

#include <QString>
#include <QStringList>

namespace pixhaul::ui {

QString joinNatural(const QStringList& items);

}  // namespace pixhaul::ui
