// The fixed colour and size tables behind appTheme and DefaultTheme.
//
// Built once on first use (function-local statics, thread-safe initialisation) and never
// changed afterwards, so any thread may read them.
#pragma once

#include <QColor>
#include <QHash>
#include <QString>

namespace pixhaul::ui::tables {

using ColorTable = QHash<QString, QColor>;
using SizeTable = QHash<QString, float>;

const ColorTable& appLight();
const ColorTable& appDark();
const SizeTable& appSizes();

const ColorTable& defaultLight();
const ColorTable& defaultDark();
const SizeTable& defaultSizes();

// #RRGGBBAA (non-premultiplied) to a colour.
QColor rgba(quint32 rrggbbaa);

}  // namespace pixhaul::ui::tables
