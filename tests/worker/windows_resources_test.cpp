// The program's Windows resources, read back from a linked executable the way Explorer
// and the loader read them: version record, manifest and icon.

#include <gtest/gtest.h>

#ifdef _WIN32

#include <windows.h>

#include <string>
#include <vector>

namespace pixhaul::worker {
namespace {

// Reads the version resource of the running test executable itself, so the checks see what was
// really linked in. Each failure along the way gives an empty vector, which the caller must test
// before querying it.
std::vector<char> ownVersionInfo() {
    wchar_t self[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    // A result equal to the buffer size means the path was cut short, so it counts as a failure
    // just like 0.
    if (n == 0 || n == MAX_PATH) return {};
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(self, &ignored);
    std::vector<char> data(size);
    if (size == 0 || !GetFileVersionInfoW(self, 0, size, data.data())) return {};
    return data;
}

std::wstring versionString(std::vector<char>& info, const wchar_t* name) {
    void* value = nullptr;
    UINT len = 0;
    const std::wstring key = std::wstring(L"\\StringFileInfo\\040904b0\\") + name;
    if (!VerQueryValueW(info.data(), key.c_str(), &value, &len) || len == 0) return {};
    return std::wstring(static_cast<const wchar_t*>(value), len - 1);
}

// The length comes from the resource's size, since resource data need not end in a null. A missing
// resource gives an empty string.
std::string resourceText(LPCWSTR name, LPCWSTR type) {
    HRSRC res = FindResourceW(nullptr, name, type);
    if (!res) return {};
    HGLOBAL data = LoadResource(nullptr, res);
    return std::string(static_cast<const char*>(LockResource(data)), SizeofResource(nullptr, res));
}

TEST(WindowsResources, VersionRecordNamesTheProgram) {
    std::vector<char> info = ownVersionInfo();
    ASSERT_FALSE(info.empty());
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT len = 0;
    // `fixed` points into `info`, so `info` must stay alive and unchanged while it is read.
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &len));
    // MAKELONG takes the low word first, so (0, 2) is 0x00020000, the "2.0" that begins 2.0.1.1.
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(0, 2));
    EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(1, 1));
    EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(0, 2));
    EXPECT_EQ(fixed->dwProductVersionLS, MAKELONG(1, 1));
    EXPECT_EQ(versionString(info, L"FileDescription"), L"pix-haul.exe");
    EXPECT_EQ(versionString(info, L"ProductName"), L"pix-haul.exe");
    EXPECT_EQ(versionString(info, L"FileVersion"), L"2.0.1.1");
    EXPECT_EQ(versionString(info, L"ProductVersion"), L"2.0.1.1");
}

TEST(WindowsResources, ManifestDeclaresAssemblyLongPathsAndDpi) {
    const std::string manifest = resourceText(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_FALSE(manifest.empty());
    // These are matched as raw text, so even a change of quoting or spacing in the manifest fails
    // the test.
    for (const char* part :
         {"name=\"pix-haul.exe\"", "version=\"2.0.1.1\"", "processorArchitecture=\"*\"",
          ">true</longPathAware>", "PerMonitorV2"}) {
        SCOPED_TRACE(part);
        EXPECT_NE(manifest.find(part), std::string::npos);
    }
}

TEST(WindowsResources, IconIsOne1024PixelPng) {
    HRSRC group = FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14));
    ASSERT_NE(group, nullptr);
    const auto* dir = static_cast<const unsigned char*>(LockResource(LoadResource(nullptr, group)));
    // The count is little-endian: bytes 01 00 give 1.
    ASSERT_EQ(dir[4] | dir[5] << 8, 1);  // one image
    // Entry: width, height, colours, reserved, planes, bit count, size, then its id.
    const int id = dir[6 + 12] | dir[6 + 13] << 8;
    // The group only describes its images; the pixels are a separate resource, found by the id
    // just read.
    HRSRC image = FindResourceW(nullptr, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(3));
    ASSERT_NE(image, nullptr);
    const auto* png = static_cast<const unsigned char*>(LockResource(LoadResource(nullptr, image)));
    // The height read below ends at byte 20 + 4 = 24, so a shorter image must stop here.
    ASSERT_GE(SizeofResource(nullptr, image), 24u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(png) + 1, 3), "PNG");
    // PNG stores numbers big-endian, unlike the icon directory above: 00 00 04 00 gives 4 << 8 =
    // 1024.
    auto be32 = [&](int at) {
        return png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
    };
    EXPECT_EQ(be32(16), 1024);  // IHDR width
    EXPECT_EQ(be32(20), 1024);  // IHDR height
}

}  // namespace
}  // namespace pixhaul::worker

#else

TEST(WindowsResources, OnlyOnWindows) {
    GTEST_SKIP() << "Windows resources exist only in Windows builds";
}

#endif
