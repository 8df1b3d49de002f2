/*
 * Joins items into a phrase: a, b, c gives "a, b and c", and no items give an empty string.
 */
#include "ui/summary/join_natural.h"

namespace pixhaul::ui {

QString joinNatural(const QStringList& items) {
    if (items.isEmpty()) return {};
    if (items.size() == 1) return items.front();
    return items.first(items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
           items.back();
}

}  // namespace pixhaul::ui
