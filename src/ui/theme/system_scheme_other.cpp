/*
 * Reports no system setting and recognises no event as a change.
 */
#include "ui/theme/system_scheme.h"

namespace pixhaul::ui {

std::optional<Variant> systemAppsVariant() { return std::nullopt; }

bool announcesSchemeChange(const QByteArray&, const void*) { return false; }

}  // namespace pixhaul::ui
