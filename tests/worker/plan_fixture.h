#pragma once
// The fixture of the planning tests: a filespace under "scan" and a destination under
// "dest" in one temporary folder, a job for the renders of tavor_studio's luminaires of
// 2026, and the plan's files as paths relative to either end.

#include <gtest/gtest.h>

#include <cstdint>
#include <stop_token>
#include <string>
#include <vector>

#include "support/fixture_tree.h"
#include "worker/base/paths.h"
#include "worker/planning/plan.h"

namespace pixhaul::worker::plantest {

using Strings = std::vector<std::string>;

constexpr const char* kLuminaires = "2026/products/tavor_studio/luminaires/";
constexpr const char* kRenders = "/product_images/images/renders/";

class PlanFixture : public ::testing::Test {
  protected:
    PlanFixture() {
        tree.dir("scan");
        config.ScanRoot = tree.path("scan");
        config.Year = "2026";
        config.ProductType = "luminaires";
        config.Brands = {"tavor_studio"};
        config.Categories = {"renders"};
        config.DestBase = tree.path("dest");
    }

    // A file below the filespace root; "/" separates.
    void source(const std::string& rel, std::int64_t size = 4) const {
        tree.file("scan/" + rel, size);
    }
    void render(const std::string& sku, const std::string& name, std::int64_t size = 4) const {
        source(kLuminaires + sku + kRenders + name, size);
    }

    planResult mustPlan() const {
        planResult out = plan(std::stop_token(), config);
        EXPECT_FALSE(out.error) << out.error.text();
        return out;
    }

    // Destinations relative to DestBase, sources relative to ScanRoot, "/" between elements.
    Strings dests(const planResult& r) const {
        Strings out;
        for (const PlannedCopy& f : r.files) out.push_back(relative(f.Dest, config.DestBase));
        return out;
    }
    Strings srcs(const planResult& r) const {
        Strings out;
        for (const PlannedCopy& f : r.files) out.push_back(relative(f.Src, config.ScanRoot));
        return out;
    }
    static std::string relative(const std::string& path, const std::string& base) {
        const std::u8string rel = pathOf(path).lexically_relative(pathOf(base)).generic_u8string();
        return std::string(rel.begin(), rel.end());
    }

    testing::TempTree tree;
    Config config;
};

}  // namespace pixhaul::worker::plantest
