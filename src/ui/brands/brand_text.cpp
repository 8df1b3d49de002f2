/*
 * Builds the picker's texts from plain strings, keeping no state.
 */
#include "ui/brands/brand_text.h"

namespace pixhaul::ui {

std::string groupedLabel(const std::string& groupLabel, const std::string& brandLabel) {
    if (groupLabel.empty() || brandLabel.starts_with(groupLabel)) return brandLabel;
    return groupLabel + " " + brandLabel;
}

QString brandSentence(const QStringList& labels) {
    if (labels.size() < 2) return labels.isEmpty() ? QString() : labels.front();
    // With three labels the first two join as "A, B"; with two, "A" stands alone and no comma
    // appears.
    return labels.first(labels.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
           labels.back();
}

}  // namespace pixhaul::ui
