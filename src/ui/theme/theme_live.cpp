// Where widgets meet the theme: overrides on subtrees, the light/dark variant and its live
// changes, and the application-wide installation.
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QSet>
#include <QStyleHints>
#include <QWidget>
#include <atomic>
#include <functional>
#include <utility>

#include "ui/theme/system_scheme.h"
#include "ui/theme/theme.h"

Q_DECLARE_METATYPE(std::shared_ptr<const pixhaul::ui::overrideTheme>)

namespace pixhaul::ui {

namespace {

constexpr const char* kOverrideProperty = "pixhaulThemeOverride";

// The widgets that carry an override. Every theme look-up walks up the widget's parents,
// and a property look-up on each of them (a search by name through the class's properties)
// made painting and laying out the window slow; a set answers for most widgets at once.
QSet<const QWidget*>& overrideRoots() {
    static QSet<const QWidget*> roots;  // UI thread only, like the widgets
    return roots;
}

void noteOverrideRoot(QWidget* root, bool on) {
    QSet<const QWidget*>& roots = overrideRoots();
    if (!on) {
        roots.remove(root);
        return;
    }
    if (roots.contains(root)) return;
    roots.insert(root);
    QObject::connect(root, &QObject::destroyed, [root] { overrideRoots().remove(root); });
}

// Variants as ints so any thread can read them: -1 none, else Variant's value.
std::atomic<int> forcedVariant{-1};
std::atomic<int> systemVariant{int(Variant::Light)};

Variant variantOfPalette(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() < 128 ? Variant::Dark : Variant::Light;
}

// The system's look. Qt 6.5 and later report the system's colour scheme, which is right
// where the palette is not (Qt's Windows style keeps a light palette under a dark Windows);
// older Qt, and a scheme the platform does not know, leave it to the system's apps setting
// where there is one (Windows), else to the palette.
Variant systemVariantNow() {
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    switch (QGuiApplication::styleHints()->colorScheme()) {
        case Qt::ColorScheme::Dark:
            return Variant::Dark;
        case Qt::ColorScheme::Light:
            return Variant::Light;
        default:
            break;
    }
#endif
    if (const std::optional<Variant> apps = systemAppsVariant()) return *apps;
    return variantOfPalette(QGuiApplication::palette());
}

// Qt style sheets have no property for placeholder text, so inputs get it through their
// palette each time they are (re)polished.
void applyPlaceholderColor(QWidget* widget) {
    if (!qobject_cast<QLineEdit*>(widget) && !qobject_cast<QComboBox*>(widget)) return;
    const QColor color = themeColor(widget, QStringLiteral("placeholder"));
    QPalette palette = widget->palette();
    if (palette.color(QPalette::PlaceholderText) == color) return;
    palette.setColor(QPalette::PlaceholderText, color);
    widget->setPalette(palette);
}

void followSystemScheme();

// Hears the system's notice that its apps setting changed (Windows sends it to every
// top-level window) and follows it once the message has been handled.
class SchemeChangeFilter final : public QAbstractNativeEventFilter {
  public:
    explicit SchemeChangeFilter(QObject* context) : context_(context) {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (announcesSchemeChange(eventType, message) && context_)
            QMetaObject::invokeMethod(
                context_, [] { followSystemScheme(); }, Qt::QueuedConnection);
        return false;
    }

  private:
    QObject* context_;
};

// Follows the system palette and the system's apps setting, keeps inputs' placeholder
// colour, and turns Qt's own tooltips off (the window shows its own hover tips).
class ThemeWatcher : public QObject {
  public:
    explicit ThemeWatcher(QCoreApplication* app) : QObject(app), schemeFilter_(this) {
        app->installEventFilter(this);
        app->installNativeEventFilter(&schemeFilter_);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::ToolTip:
                return watched->isWidgetType();
            case QEvent::Polish:
                if (watched->isWidgetType()) applyPlaceholderColor(static_cast<QWidget*>(watched));
                break;
            case QEvent::ApplicationPaletteChange:
                if (watched == qApp) followSystem();
                break;
            default:
                break;
        }
        return false;
    }

  public:
    static void followSystem() {
        const int variant = int(systemVariantNow());
        if (systemVariant.exchange(variant) != variant && forcedVariant.load() < 0) refreshTheme();
    }

  private:
    SchemeChangeFilter schemeFilter_;  // leaves the application as the watcher goes
};

void followSystemScheme() { ThemeWatcher::followSystem(); }

// Calls its widget's refresh when the widget gets another parent.
class ReparentWatcher final : public QObject {
  public:
    ReparentWatcher(QWidget* widget, std::function<void()> refresh)
        : QObject(widget), refresh_(std::move(refresh)) {}

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ParentChange) refresh_();
        return false;
    }

  private:
    std::function<void()> refresh_;
};

std::optional<Variant> variantFromEnvironment() {
    const QByteArray value = qgetenv("PIXHAUL_VARIANT").trimmed().toLower();
    if (value == "dark") return Variant::Dark;
    if (value == "light") return Variant::Light;
    return std::nullopt;
}

}  // namespace

void followTheme(QWidget* widget, std::function<void()> refresh) {
    QObject::connect(ThemeNotifier::instance(), &ThemeNotifier::themeChanged, widget, refresh);
    widget->installEventFilter(new ReparentWatcher(widget, std::move(refresh)));
}

ThemeNotifier* ThemeNotifier::instance() {
    static ThemeNotifier* notifier = new ThemeNotifier;  // lives as long as the process
    return notifier;
}

void setThemeOverride(QWidget* root, std::shared_ptr<const overrideTheme> theme) {
    if (!root) return;
    noteOverrideRoot(root, theme != nullptr);
    if (!theme) {
        root->setProperty(kOverrideProperty, QVariant());
        root->setStyleSheet(QString());
    } else {
        root->setProperty(kOverrideProperty, QVariant::fromValue(std::move(theme)));
        applyThemedStyle(root);
    }
    root->update();
}

std::shared_ptr<const overrideTheme> themeOverrideOf(const QWidget* widget) {
    if (!widget || !overrideRoots().contains(widget)) return nullptr;
    const QVariant value = widget->property(kOverrideProperty);
    if (!value.isValid()) return nullptr;
    return value.value<std::shared_ptr<const overrideTheme>>();
}

std::shared_ptr<const Theme> themeFor(const QWidget* widget) {
    // A window (pop-up, dialog) starts a new tree: overrides never reach across it.
    for (const QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (auto theme = themeOverrideOf(w)) return theme;
    }
    return installedTheme();
}

QColor themeColor(const QWidget* widget, const QString& name) {
    return themeFor(widget)->color(name, currentVariant());
}

float themeSize(const QWidget* widget, const QString& name) { return themeFor(widget)->size(name); }

QFont themeFont(const QWidget* widget, FontStyle style) {
    const auto theme = themeFor(widget);
    QFont font = theme->font(style).font;
    font.setPixelSize(qMax(1, qRound(theme->size(QStringLiteral("text")))));
    return font;
}

QIcon themeIcon(const QWidget* widget, const QString& name) { return themeFor(widget)->icon(name); }

Variant currentVariant() {
    const int forced = forcedVariant.load();
    return Variant(forced >= 0 ? forced : systemVariant.load());
}

void setVariantOverride(std::optional<Variant> variant) {
    const Variant before = currentVariant();
    forcedVariant.store(variant ? int(*variant) : -1);
    if (currentVariant() != before) refreshTheme();
}

void refreshTheme() {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) return;
    app->setStyleSheet(themedStyleSheet(*installedTheme(), currentVariant()));
    const auto widgets = QApplication::allWidgets();
    for (QWidget* widget : widgets) {
        if (themeOverrideOf(widget)) applyThemedStyle(widget);
    }
    for (QWidget* widget : widgets) {
        applyPlaceholderColor(widget);
        widget->update();
    }
    emit ThemeNotifier::instance()->themeChanged();
}

void installAppTheme(QApplication& app) {
    registerEmbeddedFonts();
    static QPointer<ThemeWatcher> watcher;
    if (!watcher) {
        watcher = new ThemeWatcher(&app);
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
        QObject::connect(QGuiApplication::styleHints(), &QStyleHints::colorSchemeChanged,
                         watcher.data(), [] { ThemeWatcher::followSystem(); });
#endif
    }
    systemVariant.store(int(systemVariantNow()));
    if (auto forced = variantFromEnvironment()) forcedVariant.store(int(*forced));
    {
        // Installing goes through setInstalledTheme so every sheet is built once, here.
        std::shared_ptr<const Theme> theme = std::make_shared<appTheme>();
        QFont font = theme->font(FontStyle{}).font;
        font.setPixelSize(qRound(theme->size(QStringLiteral("text"))));
        QApplication::setFont(font);
        setInstalledTheme(std::move(theme));
    }
}

}  // namespace pixhaul::ui
