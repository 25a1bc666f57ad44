// The frame in-process, against a recording service table: the exports, the
// table copy, the forwarding shapes and what DLLInit writes.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "frame/callbacks.h"
#include "frame/entry.h"
#include "frame/messages.h"
#include "frame/platform.h"
#include "frame/service_list.h"
#include "frame/services.h"
#include "tests/support/fixed_calendar.h"

extern "C" {
// With C linkage the linker matches these by name alone, so the parameter lists have to be kept
// equal to the frame's definitions by hand.
int DLLGetSDKVersion();
int DLLInitPrivate(const void* serviceTable, int referenceNumber);
int DLLGetReferenceNumber();
int DLLInit(void* callbackTable, void* infoRecord, int registrationHandle);
void DLLKill();
}

namespace {

using namespace frame;

// Both go into kPlugin at the end. The tests look only at where DLLInit stores them and never call
// them.
void OnFrame() {}
int OnKey(int, int) { return 0; }
// Set by the kill function in kPlugin and never cleared again.
bool gKilled = false;

// What the fake services saw.
struct Seen {
  // One {handle, kind, type} triple for each call, in call order.
  std::vector<std::array<std::uint32_t, 3>> registrations;
  // No test hands the frame -1, so finding it here means that no service has passed a reference
  // number on.
  int referenceNumber = -1;
  // Shared by the angle and distance fakes, so a test has to check it before calling the other
  // one.
  float floatArgument = 0.0f;
  const char* fileName = nullptr;
  int calls = 0;
  std::vector<int> allocated;     // sizes asked of HostAllocateMemory
  std::vector<void*> freed;       // pointers given to HostFreeMemory
  std::vector<int> options;       // values given to HostSetObjectOption
  // The fake copies this many bytes out of the record it is given, so a MessageRecord must be at
  // least 72 bytes long.
  std::uint8_t message[72] = {};  // the last record sent, as the host read it
} gSeen;

InstanceRecord gRecord;
// What the next request for a record gets. A test that sets it to null has to put &gRecord back,
// because later tests share it.
InstanceRecord* gNextRecord = &gRecord;
// Only the address counts: every allocation returns this block whatever the size asked, and the
// tests compare pointers, not contents.
std::uint8_t gMemory[4];

InstanceRecord* FakeNewInstanceRecord(int referenceNumber) {
  gSeen.referenceNumber = referenceNumber;
  return gNextRecord;
}
void* FakeAllocateMemory(int size) {
  gSeen.allocated.push_back(size);
  return gMemory;
}
int FakeFreeMemory(void* memory) {
  gSeen.freed.push_back(memory);
  return 0;
}
int FakeSetObjectOption(const ObjectHandle*, int value) {
  gSeen.options.push_back(value);
  return 0;
}
int FakeSendMessage(const MessageRecord* record) {
  std::memcpy(gSeen.message, record, sizeof gSeen.message);
  return 0;
}
ObjectRecord* FakeCreateWorldObject(const char* fileName, int referenceNumber) {
  gSeen.fileName = fileName;
  gSeen.referenceNumber = referenceNumber;
  return nullptr;
}
int FakeRegisterType(int handle, Tag kind, Tag type) {
  gSeen.registrations.push_back({std::uint32_t(handle), kind, type});
  return 0;
}
// This fake and the next three return their records by value, while the frame's forwarders fill
// one through a pointer. The forwarding tests check that conversion.
CalendarDate FakeGetDate() { return {8, 21, 2003}; }
TimeOfDay FakeGetTimeOfDay() { return {13, 30, 15, 7}; }
Position FakeOffsetPosition(const Position*, const PolarOffset*) { return {1.0, 2.0, 3.0}; }
PolarOffset FakeGetPolarOffset(const Position*, const Position*) { return {4.0, 5.0, 6.0}; }
double FakeNormalizeAngle(float radians) {
  gSeen.floatArgument = radians;
  return 42.0;
}
int FakeIsWithinDistance(const Position*, const Position*, float distance) {
  gSeen.floatArgument = distance;
  return 1;
}
double FakeGetFrameTime() {
  ++gSeen.calls;
  return 0.25;
}
// Differs from the 0.25 above, so the result alone tells which table a call went through.
double OtherGetFrameTime() { return -1.0; }

template <class Fn>
ServiceEntry E(Fn fn) {
  // The cast drops the signature so that every fake fits one array; the entry has to be cast back
  // to its exact type before it is called.
  return reinterpret_cast<ServiceEntry>(fn);
}

std::array<ServiceEntry, kServiceCount> FakeTable() {
  // Slots not set below stay null, so a test can only call services that are listed here.
  std::array<ServiceEntry, kServiceCount> table{};
  table[slot::HostNewInstanceRecord] = E(&FakeNewInstanceRecord);
  table[slot::HostCreateWorldObject] = E(&FakeCreateWorldObject);
  table[slot::HostRegisterType] = E(&FakeRegisterType);
  table[slot::HostGetDate] = E(&FakeGetDate);
  table[slot::HostGetTimeOfDay] = E(&FakeGetTimeOfDay);
  table[slot::HostOffsetPosition] = E(&FakeOffsetPosition);
  table[slot::HostGetPolarOffset] = E(&FakeGetPolarOffset);
  table[slot::HostNormalizeAngle] = E(&FakeNormalizeAngle);
  table[slot::HostIsWithinDistance] = E(&FakeIsWithinDistance);
  table[slot::HostGetFrameTime] = E(&FakeGetFrameTime);
  table[slot::HostAllocateMemory] = E(&FakeAllocateMemory);
  table[slot::HostFreeMemory] = E(&FakeFreeMemory);
  table[slot::HostSetObjectOption] = E(&FakeSetObjectOption);  // the highest slot in use
  table[slot::HostSendMessage] = E(&FakeSendMessage);
  return table;
}

TEST(FrameExports, VersionAndReferenceNumber) {
  EXPECT_EQ(DLLGetSDKVersion(), 200);
  // Zero is the number before any DLLInitPrivate in this process, so this test has to run ahead of
  // the others.
  EXPECT_EQ(DLLGetReferenceNumber(), 0);
  const auto table = FakeTable();
  EXPECT_EQ(DLLInitPrivate(table.data(), 7), 7);
  EXPECT_EQ(DLLGetReferenceNumber(), 7);
}

TEST(FrameExports, TableCopySurvivesTheHostsTable) {
  auto table = FakeTable();
  DLLInitPrivate(table.data(), 3);
  // Changes the host's table after the frame has taken it. A frame that still read that table
  // would now return -1.0, and after the fill below it would call through null.
  table[slot::HostGetFrameTime] = E(&OtherGetFrameTime);
  EXPECT_EQ(HostGetFrameTime(), 0.25);
  table.fill(nullptr);
  EXPECT_EQ(HostGetFrameTime(), 0.25);
  // The copy reaches the last slot any plug-in calls.
  HostSetObjectOption(nullptr, 2048);
  EXPECT_EQ(gSeen.options, std::vector<int>{2048});
}

TEST(FrameExports, InitWritesOnlyItsOwnSlotsAndTheInfoRecord) {
  const auto table = FakeTable();
  DLLInitPrivate(table.data(), 5);
  std::array<void*, kCallbackTableSlots> callbacks;
  std::uint8_t sentinel = 0;
  // Every slot starts with the address of a local, so any write shows, even one that stores null.
  callbacks.fill(&sentinel);
  InfoRecord info;
  // A non-zero fill, so the terminators that the string checks below rely on must have been
  // written by DLLInit and cannot be leftover zeros.
  std::memset(&info, 0x5a, sizeof info);
  gSeen.registrations.clear();

  {
    // This plug-in seeds in DLLInit: seed 0 draws 38 first.
    testing_support::FixedCalendar calendar(0);
    // Puts the generator in a different state first. Without the seeding in DLLInit the next draw
    // would be 7584: 12345 * 214013 + 2531011 = 2644521496, shifted right by 16 and cut to 15
    // bits.
    PluginRandom().Seed(12345);
    EXPECT_EQ(DLLInit(callbacks.data(), &info, 11), 1);
    EXPECT_EQ(PluginRandom().Draw(), 38);
  }

  // Runs over the whole table: the two hooks kPlugin sets must have changed, and every other slot
  // must still hold the sentinel.
  for (int s = 0; s < kCallbackTableSlots; ++s) {
    const bool own = s == int(CallbackSlot::OnFrame) || s == int(CallbackSlot::OnKey);
    EXPECT_EQ(callbacks[std::size_t(s)] != &sentinel, own) << "slot " << s;
  }
  // The slot must hold the plug-in's own function, not a wrapper. For OnFrame the loop above only
  // shows that its slot was written.
  EXPECT_EQ(reinterpret_cast<OnKeyFn>(callbacks[std::size_t(CallbackSlot::OnKey)]), &OnKey);
  EXPECT_STREQ(info.displayName, "Frame Test DLL");
  EXPECT_STREQ(info.versionAndDate, "01/01/01 100");
  EXPECT_EQ(info.hundred, 100);
  EXPECT_LT(std::strlen(info.maker), 128u);
  EXPECT_LT(std::strlen(info.contact), 128u);
  // The handle given to DLLInit leads each triple, and the pairs follow in the order kPlugin lists
  // them.
  const std::vector<std::array<std::uint32_t, 3>> expected = {{11, tag::view, tag::twln}, {11, tag::subs, tag::mtwl}};
  EXPECT_EQ(gSeen.registrations, expected);
}

TEST(FrameExports, KillRunsThePluginsOwnWork) {
  DLLKill();
  EXPECT_TRUE(gKilled);
}

// The forwarders that return a record copy exactly its bytes, nothing more.
TEST(FrameForwarding, StructureResultsWriteExactlyTheirSize) {
  const auto table = FakeTable();
  DLLInitPrivate(table.data(), 1);
  struct Case {
    void (*call)(void*);
    std::size_t bytes;
  };
  const Case cases[] = {
      {[](void* out) { HostGetDate(static_cast<CalendarDate*>(out)); }, 12},
      {[](void* out) { HostGetTimeOfDay(static_cast<TimeOfDay*>(out)); }, 16},
      {[](void* out) { HostOffsetPosition(nullptr, nullptr, static_cast<Position*>(out)); }, 24},
      {[](void* out) { HostGetPolarOffset(nullptr, nullptr, static_cast<PolarOffset*>(out)); }, 24},
  };
  for (const Case& c : cases) {
    // Aligned for the doubles in the larger records. At 40 bytes it leaves at least 16 guard bytes
    // behind the longest record, which has 24.
    alignas(8) std::uint8_t buffer[40];
    std::memset(buffer, 0xaa, sizeof buffer);
    c.call(buffer);
    std::size_t untouched = 0;
    // Counts the guard bytes that kept their fill; after the 12-byte date, for example, all 28
    // must remain.
    for (std::size_t i = c.bytes; i < sizeof buffer; ++i) untouched += buffer[i] == 0xaa;
    EXPECT_EQ(untouched, sizeof buffer - c.bytes) << c.bytes << "-byte record";
  }
  // The loop above only shows that nothing is written past the end. These checks show that the
  // fields arrive, including the last one of each record.
  TimeOfDay time;
  HostGetTimeOfDay(&time);
  EXPECT_EQ(time.hour, 13);
  EXPECT_EQ(time.extra, 7);
  Position position;
  HostOffsetPosition(nullptr, nullptr, &position);
  EXPECT_EQ(position.altitude, 3.0);
}

TEST(FrameForwarding, ReferenceNumberAndFloatArgumentsPassUnchanged) {
  const auto table = FakeTable();
  DLLInitPrivate(table.data(), 23);
  // The caller passes no reference number; the frame adds the one it kept from DLLInitPrivate.
  EXPECT_EQ(HostNewInstanceRecord(), &gRecord);
  EXPECT_EQ(gSeen.referenceNumber, 23);
  // Reset, so that the next check cannot pass on the 23 left by the call above.
  gSeen.referenceNumber = -1;
  EXPECT_EQ(HostCreateWorldObject("data//mk.txt"), nullptr);
  EXPECT_EQ(gSeen.referenceNumber, 23);
  EXPECT_STREQ(gSeen.fileName, "data//mk.txt");

  EXPECT_EQ(HostNormalizeAngle(0.1f), 42.0);
  EXPECT_EQ(gSeen.floatArgument, 0.1f);
  const Position a{}, b{};
  EXPECT_EQ(HostIsWithinDistance(&a, &b, 30380.0f), 1);
  EXPECT_EQ(gSeen.floatArgument, 30380.0f);
}

// The instance memory sizes the plug-ins ask for: none for towlane's window,
// 1, 72 and 129 bytes for the subsystems.
TEST(FrameInstances, FirstWordHoldsMemoryOnlyWhenASizeIsAsked) {
  const auto table = FakeTable();
  DLLInitPrivate(table.data(), 9);
  for (const int size : {0, 1, 72, 129}) {
    gSeen.allocated.clear();
    // Starts non-null, so with size 0 the null expected below must have been written by
    // NewInstance.
    gRecord.instanceMemory = &gRecord;
    InstanceRecord* out = nullptr;
    EXPECT_EQ(NewInstance(&out, size), &gRecord) << size;
    EXPECT_EQ(out, &gRecord) << size;
    if (size == 0) {
      EXPECT_TRUE(gSeen.allocated.empty());
      EXPECT_EQ(gRecord.instanceMemory, nullptr);
    } else {
      EXPECT_EQ(gSeen.allocated, std::vector<int>{size});
      EXPECT_EQ(gRecord.instanceMemory, gMemory) << size;
    }
  }
  // A host without a record to give: nothing to store memory in.
  gSeen.allocated.clear();
  gNextRecord = nullptr;
  // Also starts non-null: on failure NewInstance has to clear the caller's pointer as well as
  // return null.
  InstanceRecord* sentinel = &gRecord;
  EXPECT_EQ(NewInstance(&sentinel, 72), nullptr);
  EXPECT_EQ(sentinel, nullptr);
  EXPECT_TRUE(gSeen.allocated.empty());
  gNextRecord = &gRecord;
}

TEST(FrameInstances, FreesTheFirstWordOnlyWhenThereIsOne) {
  const auto table = FakeTable();
  DLLInitPrivate(table.data(), 9);
  gSeen.freed.clear();
  // Neither a null record nor a record without memory may lead to a call of HostFreeMemory.
  FreeInstanceMemory(nullptr);
  InstanceRecord empty{};
  FreeInstanceMemory(&empty);
  EXPECT_TRUE(gSeen.freed.empty());
  InstanceRecord held{};
  held.instanceMemory = gMemory;
  FreeInstanceMemory(&held);
  EXPECT_EQ(gSeen.freed, std::vector<void*>{gMemory});
}

// A sender writes the id, sender and kind, and the value; the bytes between
// and after are the ones it cleared once and never touches again.
TEST(FrameMessages, SendWritesOnlyTheFieldsAndTheValue) {
  const auto table = FakeTable();
  DLLInitPrivate(table.data(), 9);
  MessageRecord record;
  std::memset(&record, 0xA5, sizeof record);
  // Looks at the copy the fake host received, from the first offset up to but not including the
  // second.
  auto untouched = [](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      if (gSeen.message[i] != 0xA5) return false;
    }
    return true;
  };

  // The layout checked here has three 4-byte tags at 0, 4 and 8 and the value at 24 to 31. The gap
  // from 12 to 23 and the tail from 32 keep the fill.
  SendReal(record, tag::vxlo, -2.5);
  const std::uint8_t head[12] = {0x64, 0x74, 0x65, 0x73, 0x6f, 0x6c, 0x78, 0x76, 0x6c, 0x61, 0x65, 0x72};
  EXPECT_EQ(std::memcmp(gSeen.message, head, 12), 0);  // "setd", "vxlo", "real" as they lie in memory
  double value = 0.0;
  std::memcpy(&value, gSeen.message + 24, 8);
  EXPECT_EQ(value, -2.5);
  EXPECT_TRUE(untouched(12, 24));
  EXPECT_TRUE(untouched(32, 72));

  static const char kText[] = "0 0 0 0 0 0";
  // The same record is used again without a new fill, so the second send must also leave the gap
  // and the tail alone.
  SendText(record, tag::thra, kText);
  const char* text = nullptr;
  std::memcpy(&text, gSeen.message + 24, sizeof text);
  // The pointer itself is sent, not a copy of the characters, so a sender's text has to stay alive
  // until the host has read it.
  EXPECT_EQ(text, kText);
  // Matters where pointers have 4 bytes: the upper half of the value must be zeroed, or the end of
  // the earlier -2.5 would remain. With 8-byte pointers the loop does not run.
  for (std::size_t i = 24 + sizeof text; i < 32; ++i) EXPECT_EQ(gSeen.message[i], 0) << i;
  EXPECT_TRUE(untouched(12, 24));
  EXPECT_TRUE(untouched(32, 72));

  ClearMessage(record);
  const MessageRecord zero{};
  EXPECT_EQ(std::memcmp(&record, &zero, sizeof record), 0);
}

TEST(FrameTags, PackFirstCharacterHighAndLieLittleEndianInMemory) {
  // The first character lands in the top byte: 's' is 0x73 and 'd', the last, is 0x64. In memory
  // the order is reversed, as the checks below show.
  static_assert(MakeTag("setd") == 0x73657464);
  const Tag setd = tag::setd;
  std::uint8_t bytes[4];
  std::memcpy(bytes, &setd, 4);
  EXPECT_EQ(bytes[0], 0x64);
  EXPECT_EQ(bytes[1], 0x74);
  EXPECT_EQ(bytes[2], 0x65);
  EXPECT_EQ(bytes[3], 0x73);
  EXPECT_NE(MakeTag("MBar"), MakeTag("mbar"));
}

}  // namespace

// The frame takes its plug-in's description from this object, so the test program acts as the
// plug-in. It stands outside the unnamed namespace because it defines a name already declared in
// frame. registeredCount has to match the number of pairs in registered, and the tests above
// expect these exact texts, hooks and pairs.
const frame::PluginDefinition frame::kPlugin = {
    .displayName = "Frame Test DLL",
    .versionAndDate = "01/01/01 100",
    .callbacks = {.onFrame = OnFrame, .onKey = OnKey},
    .registered = {{frame::tag::view, frame::tag::twln}, {frame::tag::subs, frame::tag::mtwl}},
    .registeredCount = 2,
    .seedRandomInInit = true,
    .kill = [] { gKilled = true; },
};
