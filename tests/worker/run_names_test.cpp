// A whole run with names that Windows takes for one file (letter case in any script) or a
// Mac does (the same text composed and decomposed): every image must land as its own file
// with its own bytes. Meant for the Windows build under Wine, where the destination folder
// does not tell letter case apart; natively it shows the same renaming.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "support/fixture_tree.h"
#include "worker/name_record.h"
#include "worker/paths.h"
#include "worker/run.h"

namespace pixhaul::worker {
namespace {

namespace fs = std::filesystem;
using testing::readAll;
using testing::TempTree;

constexpr const char* kRenders = "vault/2026/products/tavor_studio/luminaires/";

struct Pair {
    const char* what;
    std::string first, second, secondSaved;
};

// Each pair: the first name in SKU folder A, the second in B, both into one flattened folder.
const Pair kPairs[] = {
    {"Greek with tonos", "\u0386.tif", "\u03AC.tif", "\u03AC_1.tif"},    // Ά ά
    {"S with comma below", "\u0218.tif", "\u0219.tif", "\u0219_1.tif"},  // Ș ș
    {"full-width Latin", "\uFF21.tif", "\uFF41.tif", "\uFF41_1.tif"},    // Ａ ａ
    {"composed and decomposed", "Fa\u00E7ade.tif", "Fac\u0327ade.tif", "Fac\u0327ade_1.tif"},
};

std::vector<std::string> runLog(const Config& config, RunResult& result) {
    std::vector<std::string> lines;
    Channel<std::string> log(256);
    std::jthread reader([&] {
        while (auto line = log.receive()) lines.push_back(*line);
    });
    result = Run(std::stop_token(), &log, nullptr, config);
    reader.join();
    return lines;
}

TEST(RunNames, NamesOneFileOnWindowsOrAMacLandAsTwoFiles) {
    TempTree tree;
    Config config;
    config.ScanRoot = tree.path("vault");
    config.Year = "2026";
    config.ProductType = "luminaires";
    config.Brands = {"tavor_studio"};
    config.Categories = {"renders"};
    config.Format = "all";
    config.FlattenOutput = true;
    config.DestBase = tree.path("dest");
    const auto source = [&](const char* sku, const std::string& name) {
        return tree.path(std::string(kRenders) + sku + "/product_images/images/renders/" + name);
    };
    for (const Pair& p : kPairs) {
        tree.file(std::string(kRenders) + "A/product_images/images/renders/" + p.first,
                  std::string("first of ") + p.what);
        tree.file(std::string(kRenders) + "B/product_images/images/renders/" + p.second,
                  std::string("second of ") + p.what);
    }

    RunResult result;
    const std::vector<std::string> lines = runLog(config, result);
    EXPECT_FALSE(result.error) << result.error.text();
    const std::string all = std::to_string(2 * std::size(kPairs));
    EXPECT_EQ(result.copied, static_cast<std::int64_t>(2 * std::size(kPairs)));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Copied " + all + " of " + all + " files (0 already there, 0 failed)");

    const fs::path folder = pathOf(tree.path("dest/2026/tavor_studio/luminaires/renders"));
    std::set<std::string> landed;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = textOf(e.path().filename());
        if (name != NameRecord::kFileName) landed.insert(name);  // the folder's name record
    }
    EXPECT_EQ(landed.size(), 2 * std::size(kPairs));
    for (const Pair& p : kPairs) {
        SCOPED_TRACE(p.what);
        EXPECT_EQ(readAll(folder / pathOf(p.first)), readAll(pathOf(source("A", p.first))));
        EXPECT_EQ(readAll(folder / pathOf(p.secondSaved)), readAll(pathOf(source("B", p.second))));
    }
}

}  // namespace
}  // namespace pixhaul::worker
