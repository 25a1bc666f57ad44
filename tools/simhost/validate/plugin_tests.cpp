/*
 * Runs one named test against the plug-in libraries and puts what breaks into the findings. The
 * tests written here drive instances through a Session, which loads the libraries when built and
 * unloads them at its end. LoadCycles compares loads with each other, Init asks two exports again
 * after start-up, and InstanceOrders runs a table of call sequences over the pairs the first
 * library registered. Where a test repeats itself, a closing finding in brackets names the load or
 * the order, since the breach texts tell only the frame and the call.
 */
#include "tools/simhost/validate/plugin_tests.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

#include "frame/callbacks.h"
#include "frame/tags.h"
#include "tools/simhost/validate/session.h"
#include "tools/simhost/validate/storm.h"

namespace simhost::validate {
namespace {

using frame::InstanceRecord;
using frame::Tag;
using namespace frame::tag;

// What one load of the library shows the host, to compare loads by.
struct LoadPrint {
  // Compared in sequence, so the same types registered in another order count as a difference.
  std::vector<std::pair<Tag, Tag>> registered;
  std::vector<int> filledSlots;
  std::string info;
  bool operator==(const LoadPrint&) const = default;
};

LoadPrint PrintOf(const host::Plugin& p) {
  LoadPrint print;
  for (const frame::TypePair& r : p.registered) print.registered.emplace_back(r.kind, r.type);
  for (int s = 0; s < frame::kCallbackTableSlots; ++s) {
    if (p.callbackTable[static_cast<std::size_t>(s)] != nullptr) print.filledSlots.push_back(s);
  }
  // Taken as raw bytes: a change behind a text's terminating NUL counts as well.
  print.info.assign(reinterpret_cast<const char*>(&p.info), sizeof p.info);
  return print;
}

// Loaded and unloaded again and again, each time through the whole life of
// its instances: every load must look like the first, and leave nothing.
void LoadCycles(const TestSetup& setup, Findings& findings) {
  std::optional<LoadPrint> first;
  for (int cycle = 1; cycle <= setup.cycles && findings.total == 0; ++cycle) {
    // Each load flies one second later than the one before: with seed 7, the second load gets
    // 1000000009. The session ends with the loop body, so two loads never overlap.
    Session s(setup, findings, CalendarFor(setup.seed) + static_cast<std::uint32_t>(cycle));
    // The Session constructor has already added the finding that says why the load failed.
    if (!s.Loaded()) return;
    const LoadPrint print = PrintOf(s.Plugin());
    if (!first) {
      first = print;
    } else if (!(print == *first)) {
      // Names the first part that differs. The last branch needs no test of its own, since the
      // comparison above has shown that something does.
      const char* what = print.registered != first->registered     ? "registered other types"
                         : print.filledSlots != first->filledSlots ? "filled other callback slots"
                                                                   : "filled the info record otherwise";
      findings.Add("load " + std::to_string(cycle) + ": DLLInit " + what + " than on the first load");
    }
    s.Start();
    s.CreateAllAsTheHost();
    for (int f = 0; f < 3; ++f) s.Frame(1.0 / 60.0);
    s.End();
    if (findings.total != 0)
      findings.Add("(on load " + std::to_string(cycle) + " of " + std::to_string(setup.cycles) + ")");
  }
}

// The start-up with the table and record guarded, then a short life; the
// exports answer the same at any time.
void Init(const TestSetup& setup, Findings& findings) {
  Session s(setup, findings, CalendarFor(setup.seed));
  if (!s.Loaded()) return;
  host::Host& h = s.Host();
  host::Plugin& p = s.Plugin();
  s.Start();
  s.CreateAllAsTheHost();
  for (int f = 0; f < 10; ++f) s.Frame(1.0 / 60.0);
  if (const int version = h.Call(p, p.getSdkVersion); version != frame::kSdkVersion) {
    findings.Add("DLLGetSDKVersion answered " + std::to_string(version) + " after DLLInit, not 200");
  }
  if (h.Call(p, p.getReferenceNumber) != p.referenceNumber) {
    findings.Add("DLLGetReferenceNumber no longer answers the number DLLInitPrivate gave");
  }
  // Takes up the breaches of these two calls now; left alone, they would be reported under the
  // unloading that follows.
  s.Look("calling DLLGetSDKVersion and DLLGetReferenceNumber after DLLInit");
}

// Instance creation and destruction in the orders the host may use: any
// number of starts, time slices and parameters after creation, destruction
// last. Each order runs on a fresh load, once with the start-up callbacks
// (and the user using what they put up) and once without them.
void InstanceOrders(const TestSetup& setup, Findings& findings) {
  using Order = std::function<void(Session&, Pair, bool started)>;
  constexpr double kFrame = 1.0 / 60.0;
  // Each order gets a loaded session, the pair to create and whether Start has run. Most give up
  // when Create returns null, which is how a library without the callback or one that makes no
  // instance shows itself.
  const std::vector<std::pair<const char*, Order>> orders = {
      {"time slices before DLLOnInstanceStart",
       [&](Session& s, Pair pair, bool) {
         InstanceRecord* r = s.Create(pair);
         if (r == nullptr) return;
         for (int i = 0; i < 3; ++i) s.Slice(r, kFrame);
         s.StartInstance(r);
         // Frame gives r its time slices too, because Create put it among the live instances.
         for (int i = 0; i < 3; ++i) s.Frame(kFrame);
         s.Destroy(r);
       }},
      {"DLLOnInstanceStart again and again",
       [&](Session& s, Pair pair, bool started) {
         InstanceRecord* r = s.Create(pair);
         if (r == nullptr) return;
         for (int i = 0; i < 3; ++i) s.StartInstance(r);
         s.Parameter(r, user, s.Setup().world->user.title);
         for (int i = 0; i < 5; ++i) s.Frame(kFrame);
         if (started) s.UseEverything();
         s.StartInstance(r);
         for (int i = 0; i < 5; ++i) s.Frame(kFrame);
         s.Destroy(r);
       }},
      {"destroyed and created again",
       [&](Session& s, Pair pair, bool started) {
         for (int cycle = 0; cycle < 5; ++cycle) {
           InstanceRecord* r = s.Create(pair);
           if (r == nullptr) return;
           s.StartInstance(r);
           s.Parameter(r, user, s.Setup().world->user.title);
           for (int i = 0; i < 3; ++i) s.Frame(kFrame);
           if (started) s.UseEverything();
           // The extra frames grow from 0 to 4 over the cycles, so the instance is destroyed after
           // 3 to 7 frames.
           for (int i = 0; i < cycle; ++i) s.Frame(kFrame);
           s.Destroy(r);
           // A frame with the instance gone, before the next one is made.
           s.Frame(kFrame);
         }
       }},
      {"destroyed without a frame",
       [&](Session& s, Pair pair, bool) {
         // One instance goes before its start and one right after it, neither having seen a time
         // slice.
         if (InstanceRecord* r = s.Create(pair)) s.Destroy(r);
         if (InstanceRecord* r = s.Create(pair)) {
           s.StartInstance(r);
           s.Destroy(r);
         }
       }},
      {"odd parameters",
       [&](Session& s, Pair pair, bool) {
         InstanceRecord* r = s.Create(pair);
         if (r == nullptr) return;
         s.Parameter(r, user, "before the start");
         s.StartInstance(r);
         for (const auto& [tag, text] : OddParameters()) {
           // A frame follows each parameter, so trouble it causes there is recorded before the
           // next text is read.
           s.Parameter(r, tag, text);
           s.Frame(kFrame);
         }
         s.Destroy(r);
       }},
      {"frames and events with no instance",
       [&](Session& s, Pair pair, bool started) {
         for (int i = 0; i < 5; ++i) s.Frame(kFrame);
         if (started) s.UseEverything();
         InstanceRecord* r = s.Create(pair);
         if (r == nullptr) return;
         s.StartInstance(r);
         for (int i = 0; i < 5; ++i) s.Frame(kFrame);
         s.Destroy(r);
         if (started) s.UseEverything();
         for (int i = 0; i < 5; ++i) s.Frame(kFrame);
       }},
  };

  // The whole table runs twice, first with the start-up callbacks and then without.
  for (const bool started : {true, false}) {
    for (const auto& [name, order] : orders) {
      std::vector<Pair> pairs;
      {
        // Which pairs there are is known only after a load.
        Session probe(setup, findings, CalendarFor(setup.seed));
        if (!probe.Loaded()) return;
        // Copied out, because the probe and its plug-in records are gone when this block closes.
        pairs = probe.Requests();
      }
      // Stops on anything the probe saw, its unloading included, before that could be blamed on an
      // order.
      if (findings.total != 0) return;
      for (const Pair& pair : pairs) {
        Session s(setup, findings, CalendarFor(setup.seed));
        if (!s.Loaded()) return;
        if (started) s.Start();
        order(s, pair, started);
        // Called here and not left to the destructor: unloading can add findings, and the check
        // below must see them.
        s.End();
        if (findings.total != 0) {
          findings.Add(std::string("(order: ") + name + ", " + frame::TextOf(pair.kind).chars + " " +
                       frame::TextOf(pair.type).chars +
                       (started ? ", after the start-up callbacks)" : ", with no start-up callbacks)"));
          return;
        }
      }
    }
    // Every pair at once, destroyed in the order made and the other way round.
    Session s(setup, findings, CalendarFor(setup.seed));
    if (!s.Loaded()) return;
    if (started) s.Start();
    // Both directions use the same load, so the second round creates every pair again in a library
    // that has already destroyed them once.
    for (const bool reverse : {false, true}) {
      for (const Pair& pair : s.Requests()) s.Create(pair);
      // A copy, since Destroy takes each record out of the session's own list while the loops
      // below walk this one.
      std::vector<InstanceRecord*> made = s.Live();
      for (InstanceRecord* r : made) s.StartInstance(r);
      for (int i = 0; i < 5; ++i) s.Frame(kFrame);
      if (started) s.UseEverything();
      if (reverse) std::reverse(made.begin(), made.end());
      for (InstanceRecord* r : made) {
        s.Destroy(r);
        s.Frame(kFrame);
      }
    }
    s.End();
    if (findings.total != 0) {
      findings.Add(std::string("(order: every instance at once") +
                   (started ? ", after the start-up callbacks)" : ", with no start-up callbacks)"));
      return;
    }
  }
}
}  // namespace

bool RunTest(const std::string& name, const TestSetup& setup, Findings& findings) {
  if (name == "load-cycles") {
    LoadCycles(setup, findings);
  } else if (name == "init") {
    Init(setup, findings);
  } else if (name == "instance-orders") {
    InstanceOrders(setup, findings);
  } else if (name == "event-storm" || name == kTogether) {
    // Both names run the same storm with the same arguments; how many libraries take part depends
    // on the paths in the setup.
    EventStorm(setup, findings);
  } else if (name == "damaged-folder") {
    DamagedFolder(setup, findings);
  } else {
    // An unknown name leaves the findings untouched, so only this answer tells it from a test that
    // found nothing.
    return false;
  }
  return true;
}

}  // namespace simhost::validate
