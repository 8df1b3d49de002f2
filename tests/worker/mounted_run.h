#pragma once
// A run whose filespace is the test tree's vault seen through the stalling filesystem: the
// fixture of the run tests that make the filespace hang, answer late or serve few at once.

#include <memory>
#include <optional>
#include <string>

#include "run_fixture.h"
#include "support/stallfs.h"
#include "worker/base/paths.h"

namespace pixhaul::worker::runtest {

class MountedRun : public RunTest {
  protected:
    // Mounts the filesystem over the vault (made when missing), its calls answering after
    // `latency` when given; skips the test where FUSE cannot be mounted here.
    void mountVault(std::optional<testing::StallFs::Latency> latency = std::nullopt) {
        std::string why;
        if (!testing::StallFs::available(&why))
            GTEST_SKIP() << "FUSE cannot be mounted here: " << why;
        tree.dir("vault");
        const std::filesystem::path vault = pathOf(tree.path("vault"));
        stall = latency ? std::make_unique<testing::StallFs>(vault, *latency)
                        : std::make_unique<testing::StallFs>(vault);
        ASSERT_TRUE(stall->mount(&why)) << why;
    }
    void TearDown() override {
        if (stall) stall->unmount();
    }
    // The job, read through the mount.
    Config onMount() const {
        Config c = job();
        c.ScanRoot = textOf(stall->mountPoint());
        return c;
    }

    std::unique_ptr<testing::StallFs> stall;
};

}  // namespace pixhaul::worker::runtest
