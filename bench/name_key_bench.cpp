// Cost of comparing names: the key every case-insensitive comparison goes through, per
// name, over typical product names in several scripts and both Unicode forms; and planning
// a folder of such names, where the key is taken for every version group and destination.

#include <benchmark/benchmark.h>

#include <stop_token>
#include <string>
#include <vector>

#include "support/fixture_tree.h"
#include "worker/base/name_key.h"
#include "worker/base/text.h"
#include "worker/planning/plan.h"

namespace {

using pixhaul::testing::TempTree;
namespace worker = pixhaul::worker;

const std::vector<std::string> kAsciiNames = {
    "TQ318_front_v03.tif", "TQ318-A_back_v12.jpg", "tavor_studio_TQ400_side.png",
    "v05_TQ318_top.tif",   "PPID_0042.webp",       "TQ318_light_expression_v002.avif",
};
const std::vector<std::string> kComposedNames = {
    "Fa\u00E7ade_Lumi\u00E8re_v02.tif",                                // Latin with accents
    "\u03A6\u03C9\u03C4\u03B9\u03C3\u03C4\u03B9\u03BA\u03CC_v01.jpg",  // Greek with tonos
    "\u041B\u044E\u0441\u0442\u0440\u0430_v03.png",                    // Cyrillic
    "\uFF34\uFF31\uFF13\uFF11\uFF18_\u6B63\u9762_v01.tif",             // full-width and kanji
    "\uD55C\uAD6D_TQ318_v02.jpg",                                      // Hangul
    "Stra\u00DFenlampe_\u00D6l_v04.tif",
};
const std::vector<std::string> kDecomposedNames = {
    "Fac\u0327ade_Lumie\u0300re_v02.tif",
    "\u03A6\u03C9\u03C4\u03B9\u03C3\u03C4\u03B9\u03BA\u03BF\u0301_v01.jpg",
    "\u1112\u1161\u11AB\u1100\u116E\u11A8_TQ318_v02.jpg",
    "Strassenlampe_O\u0308l_v04.tif",
};

void keyEach(benchmark::State& state, const std::vector<std::string>& names,
             std::string (*key)(std::string_view)) {
    for (auto _ : state)
        for (const std::string& name : names) benchmark::DoNotOptimize(key(name));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(names.size()));
}

void BM_NameKeyAscii(benchmark::State& s) { keyEach(s, kAsciiNames, worker::nameKey); }
void BM_NameKeyComposed(benchmark::State& s) { keyEach(s, kComposedNames, worker::nameKey); }
void BM_NameKeyDecomposed(benchmark::State& s) { keyEach(s, kDecomposedNames, worker::nameKey); }
// Plain lower-casing of the same names, for comparison: what the key adds on top.
void BM_LowerTextComposed(benchmark::State& s) { keyEach(s, kComposedNames, worker::toLowerText); }
BENCHMARK(BM_NameKeyAscii);
BENCHMARK(BM_NameKeyComposed);
BENCHMARK(BM_NameKeyDecomposed);
BENCHMARK(BM_LowerTextComposed);

// One SKU folder of versioned names in many scripts, planned flattened (so the disk is
// consulted too): the key is taken for every group, extension and reserved path.
void BM_PlanManyNames(benchmark::State& state) {
    const int files = static_cast<int>(state.range(0));
    TempTree tree;
    std::vector<std::string> stems = kAsciiNames;
    stems.insert(stems.end(), kComposedNames.begin(), kComposedNames.end());
    for (int i = 0; i < files; ++i)
        tree.file("vault/2026/products/tavor_studio/luminaires/TQ" + std::to_string(i % 10) +
                      "/product_images/images/renders/" + std::to_string(i / 10) + "_" +
                      stems[static_cast<std::size_t>(i) % stems.size()],
                  1);
    worker::Config job;
    job.ScanRoot = tree.path("vault");
    job.Year = "2026";
    job.ProductType = "luminaires";
    job.Brands = {"tavor_studio"};
    job.Categories = {"renders"};
    job.FlattenOutput = true;
    job.DestBase = tree.path("dest");
    for (auto _ : state) {
        const worker::planResult r = worker::plan(std::stop_token{}, job);
        if (r.error) state.SkipWithError("planning failed");
        benchmark::DoNotOptimize(r.files.data());
    }
    state.SetItemsProcessed(state.iterations() * files);
}
BENCHMARK(BM_PlanManyNames)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
