// The window follows Windows' "apps: dark" setting (Windows builds only; under Wine in the
// cross build), which Qt 6.4 does not report: read when the theme is installed, as the
// program starts, and again when Windows announces that the setting changed. Wine never
// broadcasts that notice, so the test sends it to a window of its own.
#include <windows.h>
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>
#include <optional>
#include <string>

#include "support/eventually.h"
#include "ui/theme/system_scheme.h"
#include "ui/theme/theme.h"

namespace pixhaul::ui {
namespace {

using pixhaul::testing::eventually;

constexpr const wchar_t* kPersonalize =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr const wchar_t* kAppsUseLightTheme = L"AppsUseLightTheme";

// The user's apps setting for one test, in a registry of the test's own: the current
// user's keys are redirected, for this process alone, to a scratch key, so the setting a
// test writes never reaches the other test programs running beside it.
class AppsSetting {
  public:
    AppsSetting()
        : scratch_(L"Software\\pix-haul-tests\\" + std::to_wstring(GetCurrentProcessId())) {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, scratch_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr) != ERROR_SUCCESS)
            return;
        redirected_ = RegOverridePredefKey(HKEY_CURRENT_USER, key) == ERROR_SUCCESS;
        RegCloseKey(key);
    }
    ~AppsSetting() {
        RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        RegDeleteTreeW(HKEY_CURRENT_USER, scratch_.c_str());
    }
    AppsSetting(const AppsSetting&) = delete;
    AppsSetting& operator=(const AppsSetting&) = delete;

    bool redirected() const { return redirected_; }
    static bool write(DWORD value) {
        return RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalize, kAppsUseLightTheme, REG_DWORD,
                               &value, sizeof(value)) == ERROR_SUCCESS;
    }
    static void remove() {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kPersonalize, kAppsUseLightTheme);
    }
    static void dark() { ASSERT_TRUE(write(0)); }
    static void light() { ASSERT_TRUE(write(1)); }

  private:
    std::wstring scratch_;
    bool redirected_ = false;
};

class WindowsScheme : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(setting.redirected()) << "the test's own registry";
        setVariantOverride(std::nullopt);
        window.resize(300, 200);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override { setVariantOverride(std::nullopt); }
    // What Windows sends every top-level window when the user changes a setting.
    void announceChange(const wchar_t* area) {
        SendMessageW(reinterpret_cast<HWND>(window.winId()), WM_SETTINGCHANGE, 0,
                     reinterpret_cast<LPARAM>(area));
    }
    QColor background() { return themeColor(&window, QStringLiteral("background")); }

    AppsSetting setting;
    QMainWindow window;
};

TEST_F(WindowsScheme, AppsDarkAtStartGivesTheDarkLook) {
    AppsSetting::dark();
    installAppTheme(*qApp);  // as the program does at its start
    EXPECT_EQ(currentVariant(), Variant::Dark);
    EXPECT_EQ(background(), QColor(0x17, 0x1A, 0x20)) << "the dark table's background";

    AppsSetting::light();
    installAppTheme(*qApp);
    EXPECT_EQ(currentVariant(), Variant::Light);
    EXPECT_EQ(background(), QColor(0xFF, 0xFF, 0xFF));
}

TEST_F(WindowsScheme, FollowsTheSettingWhenWindowsAnnouncesItsChange) {
    AppsSetting::light();
    installAppTheme(*qApp);
    ASSERT_EQ(currentVariant(), Variant::Light);
    QSignalSpy changed(ThemeNotifier::instance(), &ThemeNotifier::themeChanged);

    AppsSetting::dark();
    announceChange(L"ImmersiveColorSet");
    ASSERT_TRUE(eventually([] { return currentVariant() == Variant::Dark; }));
    EXPECT_EQ(background(), QColor(0x17, 0x1A, 0x20));
    EXPECT_EQ(changed.count(), 1) << "the widgets were told once";

    AppsSetting::light();
    announceChange(L"ImmersiveColorSet");
    EXPECT_TRUE(eventually([] { return currentVariant() == Variant::Light; }));
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(WindowsScheme, AForcedLookStaysThroughTheSystemsChange) {
    AppsSetting::light();
    installAppTheme(*qApp);
    setVariantOverride(Variant::Light);
    AppsSetting::dark();
    announceChange(L"ImmersiveColorSet");
    QTest::qWait(0);  // the change is followed once the message has been handled
    QCoreApplication::processEvents();
    EXPECT_EQ(currentVariant(), Variant::Light);
    setVariantOverride(std::nullopt);
    EXPECT_EQ(currentVariant(), Variant::Dark) << "the system's setting was kept underneath";
}

TEST(SchemeChangeNotice, OnlyTheColourSetChangeCounts) {
    const wchar_t* colorSet = L"ImmersiveColorSet";
    const wchar_t* other = L"intl";
    struct Case {
        const char* what;
        QByteArray type;
        UINT message;
        const wchar_t* area;
        bool announces;
    } cases[] = {
        {"the colour set, sent to a window", "windows_generic_MSG", WM_SETTINGCHANGE, colorSet,
         true},
        {"the colour set, through the queue", "windows_dispatcher_MSG", WM_SETTINGCHANGE, colorSet,
         true},
        {"another setting", "windows_generic_MSG", WM_SETTINGCHANGE, other, false},
        {"a setting change without a name", "windows_generic_MSG", WM_SETTINGCHANGE, nullptr,
         false},
        {"another message", "windows_generic_MSG", WM_PAINT, colorSet, false},
        {"another platform's event", "xcb_generic_event_t", WM_SETTINGCHANGE, colorSet, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MSG msg{};
        msg.message = c.message;
        msg.lParam = reinterpret_cast<LPARAM>(c.area);
        EXPECT_EQ(announcesSchemeChange(c.type, &msg), c.announces);
    }
}

TEST(AppsSettingRead, MissingValueLeavesItToThePalette) {
    AppsSetting setting;
    ASSERT_TRUE(setting.redirected());
    AppsSetting::remove();
    EXPECT_EQ(systemAppsVariant(), std::nullopt);
    AppsSetting::dark();
    EXPECT_EQ(systemAppsVariant(), Variant::Dark);
    AppsSetting::light();
    EXPECT_EQ(systemAppsVariant(), Variant::Light);
}

}  // namespace
}  // namespace pixhaul::ui
