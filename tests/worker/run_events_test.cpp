// The queue of a run's events: in order, a report coalescing only with one right before it,
// a full queue holding back its sender until the reader makes room, a file begun never
// waiting, and a close that lets a waiting sender go.

#include "worker/copying/run_events.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "run_fixture.h"

namespace pixhaul::worker {
namespace {

using runtest::eventually;

// Each event as a short word: "line:<text>", "report:<done>", "begun:<index>".
std::string wordOf(const RunEvent& e) {
    if (const auto* line = std::get_if<LogLine>(&e)) return "line:" + line->text;
    if (const auto* report = std::get_if<Progress>(&e))
        return "report:" + std::to_string(report->DoneFiles);
    if (const auto* file = std::get_if<FileEvent>(&e))
        return "begun:" + std::to_string(file->index);
    return "other";
}

std::vector<std::string> drain(RunEvents& events) {
    events.close();
    std::vector<std::string> words;
    while (std::optional<RunEvent> e = events.next()) words.push_back(wordOf(*e));
    return words;
}

Progress done(std::int64_t files) {
    Progress p;
    p.DoneFiles = files;
    return p;
}

TEST(RunEvents, AReportReplacesOnlyTheReportRightBeforeIt) {
    RunEvents events(8);
    events.send(done(1));
    events.send(done(2));
    events.send(LogLine{"a.tif", 0});
    events.send(done(3));
    EXPECT_EQ(drain(events), (std::vector<std::string>{"report:2", "line:a.tif", "report:3"}));
}

TEST(RunEvents, AFullQueueHoldsItsSenderUntilTheReaderMakesRoom) {
    RunEvents events(2);
    events.send(LogLine{"one"});
    events.send(LogLine{"two"});
    std::atomic<bool> sent{false};
    std::thread sender([&] {
        events.send(LogLine{"three"});
        sent = true;
    });
    EXPECT_FALSE(sent) << "a third event got into a queue of two";
    ASSERT_EQ(wordOf(*events.next()), "line:one");
    EXPECT_TRUE(eventually([&] { return sent.load(); }));
    sender.join();
    EXPECT_EQ(drain(events), (std::vector<std::string>{"line:two", "line:three"}));
}

// A file begun is told under its copy's lock: it goes in beside a full queue, in its turn.
TEST(RunEvents, AFileBegunNeverWaits) {
    RunEvents events(1);
    events.send(LogLine{"one"});
    events.tell(FileEvent{4, FileStep::Begun});  // the queue is full: it goes in all the same
    EXPECT_EQ(drain(events), (std::vector<std::string>{"line:one", "begun:4"}));
}

TEST(RunEvents, ACloseLetsAWaitingSenderGoAndDropsWhatComesAfter) {
    RunEvents events(1);
    events.send(LogLine{"kept"});
    std::thread sender([&] { events.send(LogLine{"dropped"}); });
    events.close();
    sender.join();
    events.send(LogLine{"after"});
    events.tell(FileEvent{0, FileStep::Begun});
    ASSERT_EQ(wordOf(*events.next()), "line:kept");
    EXPECT_FALSE(events.next());
}

}  // namespace
}  // namespace pixhaul::worker
