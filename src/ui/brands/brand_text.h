// The brand picker's texts: a brand's display name within its group and the chosen brands as
// one sentence.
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

}  // namespace pixhaul::ui
