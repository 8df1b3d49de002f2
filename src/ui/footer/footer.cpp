// The footer: the start button, the summary sentence beside it and the destination line
// under the sentence, below a hairline. Built once, first of the screen blocks, so that the
// form's default choices can already update the summary and the button.
#include <QPushButton>
#include <QWidget>

#include "ui/app.h"
#include "ui/footer/dest_line.h"
#include "ui/widgets/rich_text.h"
#include "ui/widgets/builders.h"
#include "ui/layouts/layouts.h"
#include "ui/theme/theme.h"
#include "ui/widgets/themed_rect.h"

namespace pixhaul::ui {
namespace {

constexpr float kButtonWidth = 168;
constexpr float kButtonHeight = 44;
constexpr float kPadV = 20;
constexpr float kPadH = 32;
constexpr float kActionGap = 16;
constexpr float kSummaryGap = 2;

// The button in its fixed box; the soft danger colours apply while it is a stop button.
QWidget* buttonBox(QPushButton* button) {
    QWidget* box = fixed(kButtonWidth, kButtonHeight, {button});
    box->setObjectName(QStringLiteral("runBox"));
    setThemeOverride(box, dangerSoftTheme());
    return box;
}

// The sentence over the destination line. The sentence's own padding is taken back, so its
// text lines up with the line below it and with the button's top.
QWidget* summaryColumn(QWidget* summary, QWidget* dest) {
    const float pad = themeSize(nullptr, QStringLiteral("innerPadding"));
    return container(vstack{kSummaryGap}, {inset(-pad, -pad, -pad, -pad, summary), dest});
}

}  // namespace

QWidget* app::buildFooter() {
    auto* button = new QPushButton(QStringLiteral("Start copying"));
    button->setObjectName(QStringLiteral("runBtn"));
    setButtonImportance(button, Importance::High);
    QObject::connect(button, &QPushButton::clicked, button, [this] { runTapped(); });

    auto* sentence = new richText;
    sentence->setObjectName(QStringLiteral("summary"));
    QWidget* dest = newDestLine(destBase);
    dest->setObjectName(QStringLiteral("summaryDest"));

    runBtn = button;
    summary = sentence;
    summaryDest = dest;

    QWidget* actions =
        container(hstack{kActionGap, true}, {buttonBox(button), summaryColumn(sentence, dest)});
    QWidget* padded = inset(kPadV, kPadH, kPadV, kPadH, row(stack(), actions));
    return container(vstack{0}, {line(), padded});
}

}  // namespace pixhaul::ui
