// The plan's arithmetic of calls, and what a failing call looks like to the
// plug-in at each site.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "frame/entry.h"
#include "frame/platform.h"
#include "frame/services.h"
#include "host/alloc_meter.h"
#include "host/faults.h"
#include "host/services.h"
#include "tests/support/host_fixture.h"

namespace {

using host::FaultKind;
using host::FaultMode;
using host::FaultPlan;
using host::FaultSite;

// Which of six calls fail, armed at a call in a mode.
TEST(FaultPlan, FailsTheArmedCallOnceOrFromThenOn) {
  struct Case {
    long armedCall;
    FaultMode mode;
    std::vector<bool> fails;
  };
  const Case cases[] = {
      {0, FaultMode::kOnce, {false, false, false, false, false, false}},
      {1, FaultMode::kOnce, {true, false, false, false, false, false}},
      {3, FaultMode::kOnce, {false, false, true, false, false, false}},
      {1, FaultMode::kFromThenOn, {true, true, true, true, true, true}},
      {4, FaultMode::kFromThenOn, {false, false, false, true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "armed at " << c.armedCall << ", " << host::FaultModeName(c.mode));
    FaultPlan plan;
    plan.Arm(FaultSite::kAllocateMemory, c.armedCall, c.mode);
    std::vector<bool> fails;
    for (std::size_t i = 0; i < c.fails.size(); ++i) fails.push_back(plan.Fail(FaultSite::kAllocateMemory));
    EXPECT_EQ(fails, c.fails);
    EXPECT_EQ(plan.Calls(FaultSite::kAllocateMemory), 6);
    EXPECT_EQ(plan.Calls(FaultSite::kOpenStream), 0);  // sites count apart
  }
}

// The sites of the host's services and of the plug-in's fopen for writing.
constexpr FaultSite kServiceSites[] = {FaultSite::kOpenStream,     FaultSite::kCreateWorldObject,
                                       FaultSite::kNearestAirport, FaultSite::kOpenWindow,
                                       FaultSite::kAllocateMemory, FaultSite::kWriteFile};

class FailingServices : public testing_support::HostTest {
 protected:
  FailingServices() { frame::CopyServiceTable(host::ServiceTable(), probe_.referenceNumber); }
};

// Each site answers as its service does when it really cannot do the work,
// counts only what plug-in code calls, and leaves nothing behind.
TEST_F(FailingServices, AnswerAsTheServiceFails) {
  testing_support::WriteFile("modules/pc/Thermara.txt", "1\n");
  testing_support::WriteFile("m.txt",
                             "<bgno>\n<wobj>\nmobj\n<bgno>\n<flag>\n307509\n<detl>\n1\n<kmmd>\n"
                             "<bgno>\n<modl>\nnorm\nm\n<endo>\n<endo>\n<endo>\n");
  host_->world.airports.Add(host::world::Airport{
      "TEST", {host::world::RunwayDefinition{1, {0.0f, frame::Position{600, 0, 0}}, {180.0f, {650, 0, 0}}}}});
  for (FaultSite site : kServiceSites) host_->faults.Arm(site, 1, FaultMode::kOnce);

  AsPlugin([] {
    frame::StreamRecord stream{};
    std::snprintf(stream.path, sizeof stream.path, "modules\\pc\\Thermara.txt");
    std::snprintf(stream.mode, sizeof stream.mode, "rt");
    EXPECT_EQ(frame::HostOpenStream(&stream), 0);
    EXPECT_EQ(frame::HostCreateWorldObject("m.txt"), nullptr);
    frame::AirportRecord airport{};
    std::int32_t out = 0;
    const frame::Position near{600, 0, 0};
    EXPECT_EQ(frame::HostGetNearestAirport(&near, &airport, &out), 0);
    EXPECT_EQ(airport.runways, nullptr);
    frame::InstanceRecord* record = frame::HostNewInstanceRecord();
    frame::HostOpenWindow(frame::MakeTag("fail"), "nowhere.win", record);
    EXPECT_EQ(frame::HostIsWindowOpen(frame::MakeTag("fail")), 0);
    EXPECT_EQ(frame::HostAllocateMemory(8), nullptr);
    errno = 0;
    EXPECT_EQ(frame::OpenHostFile("written.txt", "w"), nullptr);
    EXPECT_EQ(errno, ENOSPC);

    // Armed once: the second call at each site works.
    EXPECT_NE(frame::HostOpenStream(&stream), 0);
    frame::HostCloseStream(&stream);
    frame::ObjectRecord* object = frame::HostCreateWorldObject("m.txt");
    ASSERT_NE(object, nullptr);
    object->pluginWord = nullptr;
    frame::HostDestroyWorldObject(object);
    EXPECT_NE(frame::HostGetNearestAirport(&near, &airport, &out), 0);
    void* memory = frame::HostAllocateMemory(8);
    EXPECT_NE(memory, nullptr);
    frame::HostFreeMemory(memory);
    std::FILE* file = frame::OpenHostFile("written.txt", "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    // Reading is no write site.
    file = frame::OpenHostFile("written.txt", "r");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
  });
  // Host and test code write files through the same fopen, uncounted.
  testing_support::WriteFile("host-side.txt", "x");
  std::FILE* hostSide = std::fopen("host-side.txt", "a");
  ASSERT_NE(hostSide, nullptr);
  std::fclose(hostSide);

  const int expectedCalls[std::size(kServiceSites)] = {2, 2, 2, 1, 2, 2};
  for (std::size_t s = 0; s < std::size(kServiceSites); ++s) {
    EXPECT_EQ(host_->faults.Calls(kServiceSites[s]), expectedCalls[s]) << host::FaultSiteName(kServiceSites[s]);
    EXPECT_EQ(host_->faults.Failures(kServiceSites[s]), 1) << host::FaultSiteName(kServiceSites[s]);
  }
}

// Each file the host reads for a plug-in fails at its own site, as a failing
// disk, as a folder or as a read cut short, and the service answers as it does
// for a file it cannot read or for the shorter file.
TEST_F(FailingServices, HostReadsFailAsPlanned) {
  // A definition without sizes, which its model's file gives.
  testing_support::WriteFile("m.txt", "<bgno>\n<wobj>\nmobj\n<bgno>\n<modl>\nnorm\nthermal_cloud\n<endo>\n<endo>\n");
  testing_support::WriteFile("stream.txt", "12 34");
  const std::filesystem::path addOn = std::filesystem::path(GLIDING_SOURCE_DIR) / "addon";
  std::filesystem::copy_file(addOn / "thermal_cloud.boy", "thermal_cloud.boy");
  std::filesystem::copy_file(addOn / "Towlane.win", "w.win");
  struct Case {
    FaultSite site;
    FaultKind kind;
    const char* note;  // what the host notes, if anything
  };
  const Case cases[] = {
      {FaultSite::kReadStream, FaultKind::kIoError, "stream.txt: Input/output error"},
      {FaultSite::kReadStream, FaultKind::kIsFolder, "stream.txt: Is a directory"},
      {FaultSite::kReadStream, FaultKind::kShortRead, nullptr},
      {FaultSite::kReadObjectFile, FaultKind::kIoError, "m.txt: Input/output error"},
      {FaultSite::kReadObjectFile, FaultKind::kShortRead, "m.txt: "},
      {FaultSite::kReadModelFile, FaultKind::kIsFolder, "thermal_cloud.boy: Is a directory"},
      {FaultSite::kReadWindowFile, FaultKind::kIoError, "w.win: Input/output error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << host::FaultSiteName(c.site) << ", " << host::FaultKindName(c.kind));
    host_->faults.Clear();
    host_->ledger.notes.clear();
    host_->faults.Arm(c.site, 1, FaultMode::kOnce, c.kind);
    AsPlugin([&] {
      frame::StreamRecord stream{};
      std::snprintf(stream.path, sizeof stream.path, "stream.txt");
      std::snprintf(stream.mode, sizeof stream.mode, "rt");
      std::int32_t first = 0;
      std::int32_t second = 0;
      const bool open = frame::HostOpenStream(&stream) != 0;
      const bool readFirst = open && frame::HostReadStreamInt(&first, &stream) != 0;
      const bool readSecond = open && frame::HostReadStreamInt(&second, &stream) != 0;
      if (open) frame::HostCloseStream(&stream);
      if (c.site == FaultSite::kReadStream && c.kind == FaultKind::kShortRead) {
        // "12 34" cut to "12": the first number, then the end.
        EXPECT_TRUE(readFirst && !readSecond);
        EXPECT_EQ(first, 12);
      } else {
        EXPECT_EQ(open, c.site != FaultSite::kReadStream);
        if (c.site != FaultSite::kReadStream) {
          EXPECT_EQ(second, 34);
        }
      }

      frame::ObjectRecord* object = frame::HostCreateWorldObject("m.txt");
      EXPECT_EQ(object != nullptr, c.site != FaultSite::kReadObjectFile);
      if (object != nullptr) {
        const host::world::WorldObject* made = host_->world.objects.FindByRecord(object);
        // Without its model's file the object stands, only without its sizes.
        EXPECT_EQ(made->size, c.site == FaultSite::kReadModelFile ? 0.0 : 0.3);
        object->pluginWord = nullptr;
        frame::HostDestroyWorldObject(object);
      }

      frame::InstanceRecord* record = frame::HostNewInstanceRecord();
      frame::HostOpenWindow(frame::MakeTag("wind"), "w.win", record);
      EXPECT_EQ(frame::HostIsWindowOpen(frame::MakeTag("wind")) != 0, c.site != FaultSite::kReadWindowFile);
      frame::HostCloseWindow(frame::MakeTag("wind"));
    });
    EXPECT_EQ(host_->faults.Failures(c.site), 1);
    if (c.note == nullptr) {
      EXPECT_TRUE(host_->ledger.notes.empty());
    } else {
      ASSERT_EQ(host_->ledger.notes.size(), 1u) << testing::PrintToString(host_->ledger.notes);
      EXPECT_EQ(host_->ledger.notes[0].rfind(c.note, 0), 0u) << host_->ledger.notes[0];
    }
  }
  // The host reading a file for itself is no plug-in's read.
  host_->faults.Arm(FaultSite::kReadStream, 1, FaultMode::kFromThenOn);
  frame::StreamRecord own{};
  std::snprintf(own.path, sizeof own.path, "stream.txt");
  std::snprintf(own.mode, sizeof own.mode, "r");
  EXPECT_TRUE(host_->streams.Open(&own));
  host_->streams.Close(&own);
}

std::string Contents(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return "(none)";
  std::string text;
  char chunk[64];
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, got);
  std::fclose(file);
  return text;
}

// A plug-in's own calls into its C library fail at their sites as a full or
// failing disk fails them; the same calls from the host go through.
TEST_F(FailingServices, PluginFileCallsFailAsPlanned) {
  testing_support::WriteFile("doc.txt", "abcdefgh");
  struct Case {
    FaultSite site;
    FaultKind kind;
  };
  const Case cases[] = {
      {FaultSite::kReadFile, FaultKind::kIoError},   {FaultSite::kReadFile, FaultKind::kIsFolder},
      {FaultSite::kReadFile, FaultKind::kShortRead}, {FaultSite::kWriteText, FaultKind::kIoError},
      {FaultSite::kCloseFile, FaultKind::kIoError},  {FaultSite::kRemoveFile, FaultKind::kIoError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << host::FaultSiteName(c.site) << ", " << host::FaultKindName(c.kind));
    host_->faults.Clear();
    // Both closes fail: the read stream's, then the written one's.
    host_->faults.Arm(c.site, 1, c.site == FaultSite::kCloseFile ? FaultMode::kFromThenOn : FaultMode::kOnce, c.kind);
    AsPlugin([&] {
      std::FILE* in = std::fopen("doc.txt", "rb");
      ASSERT_NE(in, nullptr);
      char text[16] = {};
      errno = 0;
      const std::size_t got = std::fread(text, 1, sizeof text, in);
      const std::size_t more = std::fread(text + got, 1, sizeof text - got, in);
      if (c.site == FaultSite::kReadFile && c.kind == FaultKind::kShortRead) {
        // Half, and then the file seems to end.
        EXPECT_EQ(std::string(text, got), "abcd");
        EXPECT_EQ(more, 0u);
      } else if (c.site == FaultSite::kReadFile) {
        EXPECT_EQ(got, 0u);
        EXPECT_EQ(errno, c.kind == FaultKind::kIoError ? EIO : EISDIR);
      } else {
        EXPECT_EQ(std::string(text, got + more), "abcdefgh");
      }
      // Closing what was read loses nothing.
      EXPECT_EQ(std::fclose(in) == 0, c.site != FaultSite::kCloseFile);

      std::FILE* out = std::fopen("out.txt", "wb");
      ASSERT_NE(out, nullptr);
      errno = 0;
      // One call on every platform: MinGW's fprintf writes a character at a time.
      const int put = std::fputs("one\n", out);
      EXPECT_EQ(put == EOF, c.site == FaultSite::kWriteText);
      if (put == EOF) {
        EXPECT_EQ(errno, ENOSPC);
      }
      std::fprintf(out, "%s\n", "two");
      errno = 0;
      const int closed = std::fclose(out);
      EXPECT_EQ(closed != 0, c.site == FaultSite::kCloseFile);
      if (closed != 0) {
        EXPECT_EQ(errno, EIO);
      }

      errno = 0;
      const bool removed = std::remove("doc.txt") == 0;
      EXPECT_EQ(removed, c.site != FaultSite::kRemoveFile);
      if (!removed) {
        EXPECT_EQ(errno, EACCES);
      }
    });
    EXPECT_EQ(host_->faults.Failures(c.site), c.site == FaultSite::kCloseFile ? 2 : 1);
    // What reached the disk: nothing of a failed close, all but the refused line.
    const char* written = c.site == FaultSite::kCloseFile   ? ""
                          : c.site == FaultSite::kWriteText ? "two\n"
                                                            : "one\ntwo\n";
    EXPECT_EQ(Contents("out.txt"), written);
    EXPECT_EQ(Contents("doc.txt"), c.site == FaultSite::kRemoveFile ? "abcdefgh" : "(none)");
    testing_support::WriteFile("doc.txt", "abcdefgh");
  }
  // The host's own calls go through, whatever the plan says.
  host_->faults.Clear();
  for (int s = 0; s < host::kFaultSiteCount; ++s) host_->faults.Arm(FaultSite(s), 1, FaultMode::kFromThenOn);
  EXPECT_EQ(Contents("doc.txt"), "abcdefgh");
  EXPECT_EQ(std::remove("doc.txt"), 0);
  for (int s = 0; s < host::kFaultSiteCount; ++s) EXPECT_EQ(host_->faults.Calls(FaultSite(s)), 0);
}

// The interposer allocates nothing of its own: a refused call reaches no
// allocation at all. (Counted where the counting allocator is linked.)
TEST_F(FailingServices, RefusedFileCallsAllocateNothing) {
  testing_support::WriteFile("doc.txt", "abcdefgh");
  std::FILE* in = std::fopen("doc.txt", "rb");
  std::FILE* out = std::fopen("out.txt", "wb");
  ASSERT_TRUE(in != nullptr && out != nullptr);
  for (FaultSite site : {FaultSite::kWriteFile, FaultSite::kReadFile, FaultSite::kWriteText, FaultSite::kRemoveFile}) {
    host_->faults.Arm(site, 1, FaultMode::kFromThenOn);
  }
  long allocations = 0;
  AsPlugin([&] {
    char text[8];
    const long before = host::meter::PluginAllocations();
    EXPECT_EQ(std::fopen("other.txt", "w"), nullptr);
    EXPECT_EQ(std::fread(text, 1, sizeof text, in), 0u);
    EXPECT_EQ(std::fputs("x", out), EOF);
    EXPECT_EQ(std::fwrite("x", 1, 1, out), 0u);
    EXPECT_NE(std::remove("doc.txt"), 0);
    allocations = host::meter::PluginAllocations() - before;
  });
  EXPECT_EQ(allocations, 0);
  std::fclose(in);
  std::fclose(out);
}

}  // namespace

// This test binary is a plug-in of its own: the probe that calls the services.
const frame::PluginDefinition frame::kPlugin = {
    .displayName = "Probe",
    .versionAndDate = "",
    .callbacks = {},
    .registered = {},
    .registeredCount = 0,
    .seedRandomInInit = false,
    .kill = nullptr,
};
