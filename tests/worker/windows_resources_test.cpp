// The program's Windows resources, read back from a linked executable the way Explorer
// and the loader read them: version record, manifest and icon.
// PIXHAUL_PUBLISHER is the build's publisher setting, as a wide string, and
// PIXHAUL_BUILD_NUMBER its build number (the version's fourth field).

#include <gtest/gtest.h>

#ifdef _WIN32

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace pixhaul::worker {
namespace {

// The version of this build: project(VERSION) and the build number.
const std::wstring kFileVersion = L"2.0.1." + std::to_wstring(PIXHAUL_BUILD_NUMBER);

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
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &len));
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(0, 2));
    EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(PIXHAUL_BUILD_NUMBER, 1));
    EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(0, 2));
    EXPECT_EQ(fixed->dwProductVersionLS, MAKELONG(PIXHAUL_BUILD_NUMBER, 1));
    // Task Manager shows the description as the process's name.
    EXPECT_EQ(versionString(info, L"FileDescription"), L"pix-haul");
    EXPECT_EQ(versionString(info, L"ProductName"), L"pix-haul");
    EXPECT_EQ(versionString(info, L"CompanyName"), PIXHAUL_PUBLISHER);
    EXPECT_EQ(versionString(info, L"LegalCopyright"), L"Copyright \u00a9 " PIXHAUL_PUBLISHER);
    EXPECT_EQ(versionString(info, L"OriginalFilename"), L"pix-haul.exe");
    EXPECT_EQ(versionString(info, L"FileVersion"), kFileVersion);
    EXPECT_EQ(versionString(info, L"ProductVersion"), kFileVersion);
}

TEST(WindowsResources, ManifestDeclaresAssemblyLongPathsAndDpi) {
    const std::string manifest = resourceText(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_FALSE(manifest.empty());
    const std::string version = "version=\"2.0.1." + std::to_string(PIXHAUL_BUILD_NUMBER) + "\"";
    for (const std::string& part :
         {std::string("name=\"pix-haul.exe\""), version, std::string("processorArchitecture=\"*\""),
          std::string(">true</longPathAware>"), std::string("PerMonitorV2")}) {
        SCOPED_TRACE(part);
        EXPECT_NE(manifest.find(part), std::string::npos);
    }
}

const unsigned char* resourceBytes(int id, LPCWSTR type, DWORD& size) {
    HRSRC res = FindResourceW(nullptr, MAKEINTRESOURCEW(id), type);
    size = res ? SizeofResource(nullptr, res) : 0;
    return res ? static_cast<const unsigned char*>(LockResource(LoadResource(nullptr, res)))
               : nullptr;
}

std::uint32_t littleEndian32(const unsigned char* at) {
    return at[0] | at[1] << 8 | at[2] << 16 | std::uint32_t{at[3]} << 24;
}

std::uint32_t bigEndian32(const unsigned char* at) {
    return std::uint32_t{at[0]} << 24 | at[1] << 16 | at[2] << 8 | at[3];
}

// The side of one image of the icon as the image itself gives it: the 256 px one is a PNG,
// the others 32-bit bitmaps whose height counts the colour and the mask rows.
int imageSide(int id) {
    DWORD size = 0;
    const unsigned char* image = resourceBytes(id, MAKEINTRESOURCEW(3), size);
    if (!image || size < 40) return -1;
    if (std::string(reinterpret_cast<const char*>(image) + 1, 3) == "PNG") {
        return bigEndian32(image + 16) == bigEndian32(image + 20)
                   ? static_cast<int>(bigEndian32(image + 16))
                   : -1;
    }
    const bool square = littleEndian32(image + 8) == 2 * littleEndian32(image + 4);
    const bool fullColour = (image[14] | image[15] << 8) == 32;
    return square && fullColour ? static_cast<int>(littleEndian32(image + 4)) : -1;
}

TEST(WindowsResources, IconHasAnImageForEverySizeWindowsShows) {
    DWORD size = 0;
    const unsigned char* dir = resourceBytes(1, MAKEINTRESOURCEW(14), size);
    ASSERT_NE(dir, nullptr);
    const int count = dir[4] | dir[5] << 8;
    ASSERT_GE(size, 6u + 14u * count);
    // Entry: width, height, colours, reserved, planes, bit count, size, then its id; a
    // width of 0 stands for 256.
    std::map<int, int> sideOfEntry;
    for (int i = 0; i < count; ++i) {
        const unsigned char* entry = dir + 6 + 14 * i;
        const int side = entry[0] == 0 ? 256 : entry[0];
        EXPECT_EQ(entry[1], entry[0]) << "entry " << i;
        EXPECT_EQ(imageSide(entry[12] | entry[13] << 8), side) << "entry " << i;
        sideOfEntry[side] = i;
    }
    std::vector<int> sides;
    for (const auto& [side, entry] : sideOfEntry) sides.push_back(side);
    EXPECT_EQ(sides, (std::vector<int>{16, 20, 24, 32, 40, 48, 64, 256}));
    EXPECT_EQ(count, 8);
}

}  // namespace
}  // namespace pixhaul::worker

#else

TEST(WindowsResources, OnlyOnWindows) {
    GTEST_SKIP() << "Windows resources exist only in Windows builds";
}

#endif
