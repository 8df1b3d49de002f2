#pragma once
// The fixture of the engine's run tests: a job over a temporary filespace tree, a run with a
// reader on its log as the window has one, and what the run sent.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <ostream>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "support/fixture_tree.h"
#include "worker/base/channel.h"
#include "worker/base/paths.h"
#include "worker/copying/run_job.h"

namespace pixhaul::worker {

// Found by argument-dependent lookup, so they live beside Progress.
inline bool operator==(const Progress& a, const Progress& b) {
    return a.DoneFiles == b.DoneFiles && a.TotalFiles == b.TotalFiles && a.Failed == b.Failed &&
           a.DoneBytes == b.DoneBytes && a.TotalBytes == b.TotalBytes;
}
inline void PrintTo(const Progress& p, std::ostream* os) {
    *os << "{" << p.DoneFiles << "/" << p.TotalFiles << " files, " << p.Failed << " failed, "
        << p.DoneBytes << "/" << p.TotalBytes << " bytes}";
}

namespace runtest {

namespace fs = std::filesystem;
using testing::TempTree;

// Looks at `ready` every few milliseconds until it holds (from whatever threads the run
// uses); false once `patience` has passed, which only a broken run comes near.
inline bool eventually(const std::function<bool()>& ready,
                       std::chrono::milliseconds patience = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!ready()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

struct RunOutput {
    RunResult result;
    std::vector<std::string> lines;
    std::vector<Progress> reports;
};

class RunTest : public ::testing::Test {
  protected:
    TempTree tree;
    std::stop_source stop;
    std::function<void(const Progress&)> onReport;
    // Hears of every event the run tells, each before the run goes on.
    RunEventFn onEvent;
    // Several files at once, unless a test follows the order of one file after the other.
    RunOptions options;

    Config job() const {
        Config c;
        c.ScanRoot = tree.path("vault");
        c.Year = "2026";
        c.ProductType = "luminaires";
        c.Brands = {"tavor_studio"};
        c.Categories = {"renders"};
        c.Format = "all";
        c.DestBase = tree.path("dest");
        return c;
    }

    static std::string renderRel(const std::string& sku, const std::string& name) {
        return "vault/2026/products/tavor_studio/luminaires/" + sku +
               "/product_images/images/renders/" + name;
    }
    fs::path render(const std::string& sku, const std::string& name, std::int64_t size) const {
        return tree.file(renderRel(sku, name), size);
    }
    fs::path srcOf(const std::string& sku, const std::string& name) const {
        return pathOf(tree.path(renderRel(sku, name)));
    }

    std::string destOf(const std::string& sku, const std::string& name) const {
        return tree.path("dest/2026/tavor_studio/luminaires/" + sku + "/renders/" + name);
    }

    // Runs the job with a reader on the log as the window has one.
    RunOutput run(const Config& config) {
        RunOutput out;
        Channel<std::string> log(256);
        std::jthread reader([&] {
            while (auto line = log.receive()) out.lines.push_back(*line);
        });
        out.result = worker::Run(
            stop.get_token(), &log,
            [&](const Progress& p) {
                out.reports.push_back(p);
                if (onReport) onReport(p);
            },
            config, options, onEvent);
        EXPECT_TRUE(log.closed()) << "Run must close the log";
        log.close();
        reader.join();
        return out;
    }

    std::vector<std::string> partFiles() const {
        std::vector<std::string> found;
        for (const auto& e : fs::recursive_directory_iterator(tree.root()))
            if (e.path().extension() == ".part") found.push_back(textOf(e.path()));
        return found;
    }
};

}  // namespace runtest
}  // namespace pixhaul::worker
