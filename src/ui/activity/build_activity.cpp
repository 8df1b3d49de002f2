// The activity panel at the bottom of the window: the "Progress" row (bar or final
// message, count and failed texts), the idle sentence and the log card.
#include <QListView>

#include "ui/activity/log_list.h"
#include "ui/widgets/run_status_text.h"
#include "ui/app.h"
#include "ui/widgets/builders.h"
#include "ui/layouts/layouts.h"
#include "ui/run/panel_feed.h"
#include "ui/theme/theme.h"
#include "ui/widgets/themed_rect.h"
#include "ui/widgets/themed_text.h"
#include "ui/widgets/thin_bar.h"

namespace pixhaul::ui {
namespace {

// Lines the idle sentence and the log up with the form's field column.
constexpr float kFieldColumn = 184;
constexpr float kLogHeight = 96;

}  // namespace

QWidget* app::buildActivity() {
    const QString muted = QStringLiteral("pixhaul-muted");
    const QString text = QStringLiteral("text");

    bar = newThinBar();
    bar->setObjectName(QStringLiteral("bar"));
    bar->hide();
    runStatus = new runStatusText;
    runStatus->hide();
    count = newText(QStringLiteral("Idle"), muted, text);
    count->setObjectName(QStringLiteral("count"));
    failedText = newText(QString(), QStringLiteral("pixhaul-danger"), text);
    failedText->setObjectName(QStringLiteral("failedText"));
    failedText->hide();

    themedText* label = newText(QStringLiteral("Progress"), QStringLiteral("foreground"), text);
    label->setStyle(FontStyle{.bold = true});
    // The status keeps a paragraph's padding; pulled out by it, its text sits where the bar is.
    const float pad = themeSize(nullptr, QStringLiteral("innerPadding"));
    QWidget* field = stack({bar, inset(-pad, -pad, -pad, -pad, runStatus)});
    QWidget* counts = container(hstack{0}, {count, failedText});
    QWidget* progressRow = named(container(formRow{20}, {label, field, counts}), "progressRow");

    idleText = named(inset(0, 0, 0, kFieldColumn,
                           newText(QStringLiteral("Nothing copied yet. Progress and any "
                                                  "problems show up here."),
                                   muted, text)),
                     "idleText");

    logList = newLogList(shared_from_this());
    feed = std::make_shared<panelFeed>();
    feed->attach(logList);
    QWidget* card = stack(
        {newRect(QStringLiteral("pixhaul-field"), QString(), 8), inset(10, 14, 10, 14, logList)});
    logBox = named(inset(0, 0, 0, kFieldColumn, fixed(0, kLogHeight, {card})), "logBox");
    logBox->hide();

    QWidget* column = container(vstack{12}, {progressRow, idleText, logBox});
    QWidget* band = stack(
        {newRect(QStringLiteral("pixhaul-bar"), QString(), 0), inset(16, 32, 20, 32, column)});
    return container(vstack{0}, {line(), band});
}

}  // namespace pixhaul::ui
