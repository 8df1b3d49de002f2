// The brand picker's texts: a brand's display name within its group and the field text cut
// to a fixed length.
//
// Thread-safety: pure functions; safe from any thread.
#pragma once

#include <QString>
#include <QStringList>
#include <string>

namespace pixhaul::ui {

// The brand's label, prefixed with the group label and a space when the group has a label and
// the brand label does not already start with it (exact, case-sensitive byte prefix).
std::string groupedLabel(const std::string& groupLabel, const std::string& brandLabel);

// The chosen brands as one sentence for screen readers, never cut: "A", "A and B",
// "A, B and C"; empty when none is chosen.
QString brandSentence(const QStringList& labels);

inline constexpr int kFieldTextMax = 64;  // Unicode code points

// The text whole when it has at most `max` code points; otherwise its first max - 1 code
// points followed by "…" (U+2026). Surrogate pairs are never split.
QString truncate(const QString& text, int max = kFieldTextMax);

}  // namespace pixhaul::ui
