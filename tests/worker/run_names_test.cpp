// A whole run with names that Windows takes for one file (letter case in any script) or a
// Mac does (the same text composed and decomposed): every image must land as its own file
// with its own bytes. Meant for the Windows build under Wine, where the destination folder
// does not tell letter case apart; natively it shows the same renaming.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "exact_names.h"
#include "support/fixture_tree.h"
#include "worker/base/long_path.h"
#include "worker/base/paths.h"
#include "worker/copying/run_job.h"
#include "worker/planning/name_record.h"
#include "worker/planning/safe_name.h"

namespace pixhaul::worker {
namespace {

namespace fs = std::filesystem;
using testing::readAll;
using testing::readExact;
using testing::removeExact;
using testing::TempTree;
using testing::writeExact;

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

Config renderJob(const TempTree& tree) {
    Config config;
    config.ScanRoot = tree.path("vault");
    config.Year = "2026";
    config.ProductType = "luminaires";
    config.Brands = {"tavor_studio"};
    config.Categories = {"renders"};
    config.Format = "all";
    config.DestBase = tree.path("dest");
    return config;
}

std::string renderSource(const Config& config, const std::string& sku, const std::string& name) {
    return joinPath(config.ScanRoot, "2026/products/tavor_studio/luminaires/" + sku +
                                         "/product_images/images/renders/" + name);
}

// Every regular file below `folder` but the name records, by path relative to it.
std::map<std::string, std::string> landedFiles(const std::string& folder) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(longPath(pathOf(folder)))) {
        if (!e.is_regular_file() || e.path().filename() == NameRecord::kFileName) continue;
        const std::u8string rel =
            e.path().lexically_relative(longPath(pathOf(folder))).generic_u8string();
        out[std::string(rel.begin(), rel.end())] = readAll(e.path());
    }
    return out;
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
    EXPECT_EQ(result.counts.Copied, static_cast<std::int64_t>(2 * std::size(kPairs)));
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

// SKU folders and files that Mac users name in ways Windows cannot hold, beside the names
// Windows would take them for: each image lands with its own bytes under a name Windows can
// hold, every changed name is in a note, none is missing and none carries another's bytes.
TEST(RunNames, NamesWindowsCannotHoldLandWithTheirOwnBytes) {
    struct Source {
        std::string sku, file, saved;  // saved: below the brand's destination, per SKU layout
    };
    const Source sources[] = {
        {"TQ400 ", "a.tif", "TQ400_/renders/a.tif"},
        {"TQ500.", "a.tif", "TQ500_/renders/a.tif"},
        {"TQ318.", "a.tif", "TQ318_/renders/a.tif"},
        {"TQ318", "a.tif", "TQ318/renders/a.tif"},
        {"TQ318", "CON.tif", "TQ318/renders/_CON.tif"},
        {"TQ318", "aux.jpg", "TQ318/renders/_aux.jpg"},
        {"COM1", "a.tif", "_COM1/renders/a.tif"},
    };
    const std::vector<std::string> notes = {
        "Note: \"TQ400 \" is saved as TQ400_", "Note: TQ500. is saved as TQ500_",
        "Note: TQ318. is saved as TQ318_",     "Note: COM1 is saved as _COM1",
        "Note: CON.tif is saved as _CON.tif",  "Note: aux.jpg is saved as _aux.jpg",
    };
    TempTree tree;
    Config config = renderJob(tree);
    std::multiset<std::string> contents;
    for (const Source& s : sources) {
        const std::string bytes = "the image " + s.file + " of SKU " + s.sku;
        ASSERT_TRUE(writeExact(renderSource(config, s.sku, s.file), bytes));
        contents.insert(bytes);
    }
    const std::string all = std::to_string(std::size(sources));
    for (const bool flatten : {false, true}) {
        SCOPED_TRACE(flatten ? "one folder per category" : "one folder per SKU");
        config.FlattenOutput = flatten;
        config.DestBase = tree.path(flatten ? "flat" : "per-sku");
        RunResult result;
        const std::vector<std::string> lines = runLog(config, result);
        EXPECT_FALSE(result.error) << result.error.text();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(),
                  "Copied " + all + " of " + all + " files (0 already there, 0 failed)");
        for (const std::string& note : notes) {
            // Flattened, SKU folders are no part of the destination.
            const bool skuNote =
                note.find("TQ") != std::string::npos || note.find("COM") != std::string::npos;
            EXPECT_EQ(std::count(lines.begin(), lines.end(), note), flatten && skuNote ? 0 : 1)
                << note;
        }
        const std::map<std::string, std::string> landed =
            landedFiles(joinPath(config.DestBase, "2026/tavor_studio/luminaires"));
        std::multiset<std::string> landedContents;
        for (const auto& [rel, bytes] : landed) {
            landedContents.insert(bytes);
            for (const fs::path& element : pathOf(rel))
                EXPECT_EQ(windowsSafeName(textOf(element)), textOf(element)) << rel;
        }
        EXPECT_EQ(landedContents, contents);
        if (!flatten) {
            for (const Source& s : sources)
                EXPECT_EQ(landed.at(s.saved), "the image " + s.file + " of SKU " + s.sku)
                    << s.saved;
        }
    }
    removeExact(config.ScanRoot);
}

// A name of the full 255 characters copies, and so does a second one that has to be
// numbered: neither the temporary ".part" name nor the numbered name may pass the limit.
TEST(RunNames, NamesOfTheFullLengthCopy) {
    TempTree tree;
    Config config = renderJob(tree);
    config.FlattenOutput = true;
    const std::string name = std::string(251, 'n') + ".tif";
    ASSERT_TRUE(writeExact(renderSource(config, "A", name), "first"));
    ASSERT_TRUE(writeExact(renderSource(config, "B", name), "second"));
    RunResult result;
    const std::vector<std::string> lines = runLog(config, result);
    EXPECT_FALSE(result.error) << result.error.text();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Copied 2 of 2 files (0 already there, 0 failed)");
    const std::map<std::string, std::string> landed =
        landedFiles(joinPath(config.DestBase, "2026/tavor_studio/luminaires/renders"));
    EXPECT_EQ(landed, (std::map<std::string, std::string>{
                          {name, "first"}, {std::string(249, 'n') + "_1.tif", "second"}}));
    removeExact(config.ScanRoot);
    removeExact(config.DestBase);
}

#ifndef _WIN32
// Names whose safe form is another file's name: each note names the file as it is really
// saved, and a file that had to give its own name up to a safe form gets a note too.
TEST(RunNames, NotesNameTheFileAsItIsSaved) {
    using Files = std::map<std::string, std::string>;  // SKU/name -> bytes
    const struct Case {
        const char* what;
        bool flatten;
        Files sources;
        std::vector<std::string> notes;
        Files landed;  // below the destination's luminaires folder
    } cases[] = {
        {"the safe form comes second",
         false,
         {{"S/a_b.tif", "plain"}, {"S/a|b.tif", "with a bar"}},
         {"Note: a|b.tif is saved as a_b_1.tif"},
         {{"S/renders/a_b.tif", "plain"}, {"S/renders/a_b_1.tif", "with a bar"}}},
        {"the safe form comes first",
         false,
         {{"S/a*b.tif", "with a star"}, {"S/a_b.tif", "plain"}},
         {"Note: a*b.tif is saved as a_b.tif", "Note: a_b.tif is saved as a_b_1.tif"},
         {{"S/renders/a_b.tif", "with a star"}, {"S/renders/a_b_1.tif", "plain"}}},
        {"flattened, from two SKU folders",
         true,
         {{"A/x?y.tif", "with a question mark"}, {"B/x_y.tif", "plain"}},
         {"Note: x?y.tif is saved as x_y.tif", "Note: x_y.tif is saved as x_y_1.tif"},
         {{"renders/x_y.tif", "with a question mark"}, {"renders/x_y_1.tif", "plain"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempTree tree;
        Config config = renderJob(tree);
        config.FlattenOutput = c.flatten;
        for (const auto& [file, bytes] : c.sources) {
            const std::size_t slash = file.find('/');
            ASSERT_TRUE(writeExact(
                renderSource(config, file.substr(0, slash), file.substr(slash + 1)), bytes));
        }
        RunResult result;
        const std::vector<std::string> lines = runLog(config, result);
        EXPECT_FALSE(result.error) << result.error.text();
        std::vector<std::string> notes;
        std::copy_if(lines.begin(), lines.end(), std::back_inserter(notes),
                     [](const std::string& l) { return l.starts_with("Note: "); });
        EXPECT_EQ(notes, c.notes);
        EXPECT_EQ(landedFiles(tree.path("dest/2026/tavor_studio/luminaires")), c.landed);
    }
}

// A line feed in a name must not split the log: the note shows the name quoted and the copy
// is saved, and named in its line, with "_" in its place.
TEST(RunNames, ANameWithALineFeedLogsOnOneLine) {
    TempTree tree;
    const Config config = renderJob(tree);
    ASSERT_TRUE(writeExact(renderSource(config, "S", "a\nb.tif"), "bytes"));
    RunResult result;
    const std::vector<std::string> lines = runLog(config, result);
    EXPECT_FALSE(result.error) << result.error.text();
    for (const std::string& line : lines)
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
    EXPECT_EQ(
        std::count(lines.begin(), lines.end(), "Note: \"a\\u{000A}b.tif\" is saved as a_b.tif"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "a_b.tif"), 1);
    EXPECT_EQ(readAll(pathOf(tree.path("dest/2026/tavor_studio/luminaires/S/renders/a_b.tif"))),
              "bytes");
}
#endif

}  // namespace
}  // namespace pixhaul::worker
