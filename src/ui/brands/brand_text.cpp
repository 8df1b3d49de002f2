#include "ui/brands/brand_text.h"

#include <QChar>

namespace pixhaul::ui {

std::string groupedLabel(const std::string& groupLabel, const std::string& brandLabel) {
    if (groupLabel.empty() || brandLabel.starts_with(groupLabel)) return brandLabel;
    return groupLabel + " " + brandLabel;
}

QString brandSentence(const QStringList& labels) {
    if (labels.size() < 2) return labels.isEmpty() ? QString() : labels.front();
    return labels.first(labels.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
           labels.back();
}

QString truncate(const QString& text, int max) {
    // Walk code points, remembering where the (max - 1)-th one ends.
    qsizetype cutAt = 0;
    int points = 0;
    for (qsizetype i = 0; i < text.size(); ++points) {
        if (points == max - 1) cutAt = i;
        const bool pair =
            text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        i += pair ? 2 : 1;
    }
    if (points <= max) return text;
    return text.left(cutAt) + QChar(0x2026);
}

}  // namespace pixhaul::ui
