// The add-on's files the host reads for a plug-in, each replaced by something
// that cannot be used: the service gives its failure answer, the ledger holds
// one note naming the file and what is wrong, and nothing is a breach.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "frame/services.h"
#include "host/files/input_file.h"
#include "host/services.h"
#include "tests/support/host_fixture.h"

namespace {

using namespace frame;
using testing_support::WriteFile;

// A marker definition that leaves its size to its model's file, "mk.boy".
const char* const kDefinition = "<bgno>\n<wobj>\nmobj\n<bgno>\n<modl>\nnorm\nmk\n<endo>\n<endo>\n";
const std::string kGarbage("\x00\xff\x01<bgno\x7f\"\n\x02\x03", 11);

enum class Fault { Folder, Fifo, Missing, Oversize, Garbage };

void Spoil(const std::filesystem::path& file, Fault fault) {
  std::filesystem::remove(file);
  if (!file.parent_path().empty()) std::filesystem::create_directories(file.parent_path());
  switch (fault) {
    case Fault::Folder:
      std::filesystem::create_directories(file);
      break;
    case Fault::Fifo:
      ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
      break;
    case Fault::Missing:
      break;
    case Fault::Oversize:
      WriteFile(file, "");
      std::filesystem::resize_file(file, host::files::kInputFileLimit + 1);  // sparse: nothing is written
      break;
    case Fault::Garbage:
      WriteFile(file, kGarbage);
      break;
  }
}

// One kind of file: where it lies, how a plug-in has the host read it, and
// whether the service failed (cleaning up whatever it made otherwise).
struct Kind {
  const char* what;
  const char* file;     // as the plug-in names it
  const char* spoiled;  // the file that is replaced, in the host folder
  bool garbageIsNoted;  // a settings stream is plain text: garbage opens and its reads fail
  std::function<bool()> useFails;
};

class FileNotes : public testing_support::HostTest {
 protected:
  FileNotes() { CopyServiceTable(host::ServiceTable(), probe_.referenceNumber); }
};

TEST_F(FileNotes, EachUnusableFileFailsItsServiceWithOneNote) {
  const std::vector<Kind> kinds = {
      {"window", "Towlane.win", "Towlane.win", true,
       [] {
         InstanceRecord* record = HostNewInstanceRecord();
         return HostOpenWindow(MakeTag("twln"), "Towlane.win", record) == 0 && HostIsWindowOpen(MakeTag("twln")) == 0;
       }},
      {"definition", "data\\mk.txt", "data/mk.txt", true,
       [] { return HostCreateWorldObject("data\\mk.txt") == nullptr; }},
      {"model", "mk.boy", "mk.boy", true,
       [] {
         ObjectRecord* record = HostCreateWorldObject("data\\mk.txt");
         if (record == nullptr) return false;
         // Without its model's file the object stands with no size.
         float size = -1.0f;
         HostGetObjectSize(&record->handle, &size);
         HostDestroyWorldObject(record);
         return size == 0.0f;
       }},
      {"settings", "modules\\pc\\Thermara.txt", "modules/pc/Thermara.txt", false,
       [] {
         StreamRecord stream{};
         std::snprintf(stream.path, sizeof stream.path, "modules\\pc\\Thermara.txt");
         std::snprintf(stream.mode, sizeof stream.mode, "rt");
         if (HostOpenStream(&stream) == 0) return true;
         std::int32_t value = 0;
         const bool read = HostReadStreamInt(&value, &stream) != 0;
         HostCloseStream(&stream);
         return !read;
       }},
  };
  const struct {
    Fault fault;
    const char* problem;  // null for a malformed file: "line N: ..."
  } faults[] = {
      {Fault::Folder, "is a folder"},     {Fault::Fifo, "is a FIFO"},
      {Fault::Missing, "does not exist"}, {Fault::Oversize, "is larger than 16 MiB"},
      {Fault::Garbage, nullptr},
  };

  for (const Kind& kind : kinds) {
    for (const auto& [fault, problem] : faults) {
      const std::string where = std::string(kind.what) + " / " + (problem ? problem : "garbage");
      WriteFile("Towlane.win", "title \"Towlane\"\nsize 260 120\n");
      WriteFile("data/mk.txt", kDefinition);
      WriteFile("mk.boy", "<bgno>\n<modl>\nmk\n<size>\n0.5\n<rest>\n1\n<endo>\n");
      WriteFile("modules/pc/Thermara.txt", "0.15\n");
      Spoil(kind.spoiled, fault);
      host_->ledger.notes.clear();

      bool failed = false;
      EXPECT_NO_THROW(AsPlugin([&] { failed = kind.useFails(); })) << where;
      EXPECT_TRUE(failed) << where;
      EXPECT_TRUE(host_->ledger.breaches.empty()) << where;
      if (fault == Fault::Garbage && !kind.garbageIsNoted) {
        EXPECT_TRUE(host_->ledger.notes.empty()) << where;
      } else if (problem != nullptr) {
        EXPECT_EQ(host_->ledger.notes, std::vector<std::string>{std::string(kind.file) + ": " + problem}) << where;
      } else {
        ASSERT_EQ(host_->ledger.notes.size(), 1u) << where;
        EXPECT_EQ(host_->ledger.notes[0].rfind(std::string(kind.file) + ": line 1: ", 0), 0u)
            << where << ": " << host_->ledger.notes[0];
      }
      std::filesystem::remove_all(kind.spoiled);
    }
  }
  EXPECT_EQ(host_->world.objects.CreatedCount(), 0u);
  EXPECT_EQ(host_->streams.OpenCount(), 0u);
}

TEST_F(FileNotes, AMalformedFileIsNotedWithItsLine) {
  WriteFile("Towlane.win", "# the launch window\ntitle \"Towlane\"\nwidth 260\n");
  WriteFile("data/mk.txt", "<bgno>\n<modl>\nmk\n");
  AsPlugin([] {
    EXPECT_EQ(HostOpenWindow(MakeTag("twln"), "Towlane.win", HostNewInstanceRecord()), 0);
    EXPECT_EQ(HostCreateWorldObject("data\\mk.txt"), nullptr);
  });
  EXPECT_EQ(host_->ledger.notes, (std::vector<std::string>{"Towlane.win: line 3: an unknown directive",
                                                           "data\\mk.txt: a <bgno> block without its <endo>"}));
  ExpectNoBreaches();
}

TEST_F(FileNotes, AFileThatCanBeUsedGivesNoNote) {
  WriteFile("Towlane.win", "title \"Towlane\"\nsize 260 120\n");
  AsPlugin([] { EXPECT_EQ(HostOpenWindow(MakeTag("twln"), "Towlane.win", HostNewInstanceRecord()), 1); });
  host_->CloseWindow(MakeTag("twln"), false);
  EXPECT_TRUE(host_->ledger.notes.empty());
  ExpectNoBreaches();
}

// The guard around every service: with no host at all a service's own
// failure is an exception, which must not reach the caller.
TEST(ServiceGuard, NoExceptionLeavesAService) {
  ASSERT_FALSE(host::Host::HasCurrent());
  CopyServiceTable(host::ServiceTable(), 1);
  double frameTime = -1.0;
  EXPECT_NO_THROW(frameTime = HostGetFrameTime());
  EXPECT_EQ(frameTime, 0.0);
  EXPECT_NO_THROW(EXPECT_EQ(HostGetUserObject(nullptr), 0));
}

// A host that never clears its notes (a test, a validator's storm) holds a
// bounded number and counts the rest.
TEST(LedgerNotes, AreHeldUpToTheirBoundAndCountedBeyond) {
  host::Ledger ledger;
  for (std::size_t i = 0; i < host::Ledger::kNotesHeld + 5; ++i) ledger.Note("Towlane.win: is a folder");
  EXPECT_EQ(ledger.notes.size(), host::Ledger::kNotesHeld);
  EXPECT_EQ(ledger.notesDropped, 5);
}

}  // namespace
