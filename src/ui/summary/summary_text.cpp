/*
 * Turns a snapshot of the form and the drive state into the summary sentence, cut into parts, and
 * decides whether a run may start. summaryOf reports the first obstacle it meets, the drive before
 * the missing choices, and only a complete form reaches the full sentence. A part's position
 * carries meaning, since its colour follows from its index.
 */
#include "ui/summary/summary_text.h"

#include "ui/summary/join_natural.h"
#include "worker/base/catalog.h"
#include "worker/base/plural.h"

namespace pixhaul::ui {
namespace {

// Up to three brands are named; more are counted.
constexpr qsizetype kMostNamedBrands = 3;

QStringList missingChoices(const SummaryInput& form) {
    QStringList missing;
    if (form.year.isEmpty()) missing << QStringLiteral("a year");
    if (form.brandLabels.isEmpty()) missing << QStringLiteral("at least one brand");
    if (form.product.isEmpty()) missing << QStringLiteral("a product type");
    if (form.categoryLabels.isEmpty()) missing << QStringLiteral("at least one category");
    return missing;
}

QString categoriesPart(const SummaryInput& form) {
    QString text = joinNatural(form.categoryLabels);
    // Categories X and Y with a format labelled F read "X and Y (F only)"; the all-formats key
    // adds nothing.
    if (form.formatKey != QLatin1String(worker::kAllFormats))
        text += QStringLiteral(" (") + form.formatLabel + QStringLiteral(" only)");
    return text;
}

QString brandsPart(const SummaryInput& form) {
    // Three brands read "A, B and C"; a fourth switches to the count.
    if (form.brandLabels.size() <= kMostNamedBrands) return joinNatural(form.brandLabels);
    return QString::fromStdString(
        worker::counted(static_cast<std::int64_t>(form.brandLabels.size()), "brand", "brands"));
}

// Sits at index 4, among the muted words, and brings its own spacing: product "Shoes" with SKU "
// AB " gives " shoes in the AB family, ".
QString productPart(const SummaryInput& form) {
    QString text = QStringLiteral(" ") + form.product.toLower();
    const QString family = form.sku.trimmed();
    if (!family.isEmpty()) text += QStringLiteral(" in the ") + family + QStringLiteral(" family");
    return text + QStringLiteral(", ");
}

}  // namespace

QString summaryPartColor(qsizetype index) {
    return index % 2 == 0 ? QStringLiteral("pixhaul-muted") : QStringLiteral("foreground");
}

SummaryResult summaryOf(const SummaryInput& form, driveState drive) {
    // Without the filespace no choice helps: that comes first.
    if (drive == driveNotConnected)
        return {{QStringLiteral("LucidLink is not connected. Open LucidLink, then press Refresh.")},
                false};
    if (drive == driveNotResponding)
        return {{QStringLiteral(
                    "LucidLink is not responding. Check the connection, then press Refresh.")},
                false};
    const QStringList missing = missingChoices(form);
    if (!missing.isEmpty())
        return {{QStringLiteral("To start, choose ") + joinNatural(missing) + QStringLiteral(".")},
                false};
    const QString version = form.published ? QStringLiteral("published") : QStringLiteral("newest");
    // The chosen values must stay at indexes 1, 3 and 5: one part more or less would swap the
    // colours after it. While the drive is still being checked the full sentence shows, but
    // canStart is false.
    return {{QStringLiteral("Copies the ") + version + QStringLiteral(" "), categoriesPart(form),
             QStringLiteral(" for "), brandsPart(form), productPart(form), form.year,
             QStringLiteral(".")},
            drive == driveConnected};
}

}  // namespace pixhaul::ui
