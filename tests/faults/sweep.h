// The fault sweep's engine: every failure the host can inject, at every call
// where a plug-in meets it. For a library and each fault site (each kind of
// failure at a read site), call n fails, once or from then on, for n = 1,
// 2, ... until a run no longer makes n calls there; and for every pair of
// sites the session calls, call n at one and call m at the other fail
// together, over the first few calls of each. Each run is a fresh host in a
// fresh copy of the host folder with a fresh load of the library, flying one
// short scripted session that reaches every call site of that library. In
// every run the plug-in must not crash, must break no rule the host checks,
// must give back all the memory and objects it took, and must show what its
// failure handling promises, judged against the same session flown without
// a fault.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "host/faults.h"
#include "host/host.h"
#include "tests/support/host_fixture.h"

namespace fault_sweep {

using host::FaultKind;
using host::FaultMode;
using host::FaultSite;

// One site's failing calls.
struct Arming {
  FaultSite site = FaultSite::kOpenStream;
  long call = 0;
  FaultMode mode = FaultMode::kOnce;
  FaultKind kind = FaultKind::kIoError;

  bool Failed(FaultSite at, long k) const {
    return at == site && (k == call || (mode == FaultMode::kFromThenOn && k > call));
  }
};

// What fails in one run: nothing, one arming, or two at different sites.
struct Fault {
  std::array<Arming, 2> armings{};
  int count = 0;

  static Fault None() { return Fault{}; }
  static Fault One(const Arming& a) { return Fault{{a, Arming{}}, 1}; }
  static Fault Pair(const Arming& a, const Arming& b) { return Fault{{a, b}, 2}; }

  bool IsPair() const { return count == 2; }
  // Whether call k at `at` was one of the failing ones.
  bool Failed(FaultSite at, long k) const;
  // Whether it failed so that the file could not be read at all (any failure
  // at a site that is no read site).
  bool Lost(FaultSite at, long k) const;
  // Whether it was a read cut short.
  bool Shortened(FaultSite at, long k) const;
  // Whether any call at `at` was armed.
  bool Touches(FaultSite at) const;
  // Whether every arming is at one of `sites`.
  bool OnlyAt(std::initializer_list<FaultSite> sites) const;
};

std::string RunName(const char* library, const Fault& fault);

// Prints the run's name should it crash.
void NoteCrashes();
void NameRun(const std::string& name);

// What every run must leave, whatever failed.
struct Ledger {
  std::vector<std::string> breaches;
  std::size_t memoryLeft = 0;
  std::size_t objectsLeft = 0;
  long calls[host::kFaultSiteCount] = {};
  long failures = 0;
};

void ExpectClean(const Ledger& ledger);

// Changes the fresh copy of the host folder before the host starts there.
using Preparation = void (*)(const std::filesystem::path& folder);

// A fresh copy of the add-on's host folder, prepared (first, then); a host armed with the
// fault there; the library loaded and started. Null, with a failure added,
// when the library does not load.
struct Flight {
  Flight(const char* library, const Fault& fault, Preparation first, Preparation then);
  Flight(const Flight&) = delete;
  Flight& operator=(const Flight&) = delete;

  bool loaded = false;
  host::Host& Host() { return *host_; }
  // Unloads the library and tells what the run left.
  Ledger Land();

 private:
  testing_support::ScratchFolder folder_;  // outlives the host
  std::unique_ptr<host::Host> host_;
};

template <class Seen>
struct Run {
  Ledger ledger;
  Seen seen;
};

// A library, its session and what its outcomes must be.
template <class Seen>
struct Subject {
  const char* library;
  Seen (*session)(host::Host&);
  // Makes sure the plain session reaches what the sweep judges.
  void (*expectPlain)(const Seen& plain);
  // Judges what a faulted run showed.
  void (*expect)(const Seen& plain, const Seen& seen, const Fault& fault);
  // The sites the plain session must call: those its code really reaches.
  std::vector<FaultSite> reaches;
  // Made to the host folder of every run, before a run's own preparation.
  Preparation prepare = nullptr;
};

template <class Seen>
Run<Seen> Fly(const Subject<Seen>& subject, const Fault& fault, Preparation prepare = nullptr) {
  NameRun(RunName(subject.library, fault));
  Run<Seen> run;
  Flight flight(subject.library, fault, subject.prepare, prepare);
  if (!flight.loaded) return run;
  run.seen = subject.session(flight.Host());
  run.ledger = flight.Land();
  NameRun("(between runs)");
  return run;
}

// The fault-free run, checked; its ledger is what the sweeps start from.
template <class Seen>
bool FlyPlain(const Subject<Seen>& subject, Run<Seen>& plain) {
  NoteCrashes();
  plain = Fly(subject, Fault::None());
  SCOPED_TRACE(RunName(subject.library, Fault::None()));
  ExpectClean(plain.ledger);
  for (FaultSite site : subject.reaches) {
    EXPECT_GT(plain.ledger.calls[int(site)], 0) << "the session never calls " << host::FaultSiteName(site);
  }
  subject.expectPlain(plain.seen);
  return !::testing::Test::HasFailure();
}

// The failure kinds of a site: three at a read site, one elsewhere.
std::vector<FaultKind> KindsOf(FaultSite site);

inline constexpr FaultMode kModes[] = {FaultMode::kOnce, FaultMode::kFromThenOn};

// No session of these plug-ins comes near this many calls at one site; a
// sweep that gets there has found a plug-in that calls without end.
inline constexpr long kMostCalls = 1000;

// One site at a time, every call.
template <class Seen>
int SweepSingle(const Subject<Seen>& subject) {
  Run<Seen> plain;
  if (!FlyPlain(subject, plain)) return 0;
  int runs = 1;
  for (int s = 0; s < host::kFaultSiteCount; ++s) {
    const FaultSite site = FaultSite(s);
    for (FaultKind kind : KindsOf(site)) {
      for (FaultMode mode : kModes) {
        for (long n = 1;; ++n) {
          const Fault fault = Fault::One(Arming{site, n, mode, kind});
          SCOPED_TRACE(RunName(subject.library, fault));
          const Run<Seen> run = Fly(subject, fault);
          ++runs;
          ExpectClean(run.ledger);
          subject.expect(plain.seen, run.seen, fault);
          if (run.ledger.calls[s] < n) {
            EXPECT_EQ(run.ledger.failures, 0);
            break;
          }
          EXPECT_GE(run.ledger.failures, 1);
          if (n == kMostCalls) {
            ADD_FAILURE() << "still calling after " << n << " calls";
            break;
          }
        }
      }
    }
  }
  ::testing::Test::RecordProperty("runs", runs);
  return runs;
}

// The first calls of each site a pair sweep fails.
inline constexpr long kPairCalls = 3;

// Every pair of sites the plain session calls, each armed at each of its
// first kPairCalls calls, in each mode and kind; but for EISDIR, which a
// plug-in meets as it meets EIO, and the single sweep tries at every call.
template <class Seen>
int SweepPairs(const Subject<Seen>& subject) {
  Run<Seen> plain;
  if (!FlyPlain(subject, plain)) return 0;
  int runs = 1;
  std::vector<Arming> armings;
  for (int s = 0; s < host::kFaultSiteCount; ++s) {
    const long calls = std::min(plain.ledger.calls[s], kPairCalls);
    for (FaultKind kind : KindsOf(FaultSite(s))) {
      if (kind == FaultKind::kIsFolder) continue;
      for (FaultMode mode : kModes) {
        for (long n = 1; n <= calls; ++n) armings.push_back(Arming{FaultSite(s), n, mode, kind});
      }
    }
  }
  for (std::size_t i = 0; i < armings.size(); ++i) {
    for (std::size_t j = i + 1; j < armings.size(); ++j) {
      if (armings[i].site == armings[j].site) continue;
      const Fault fault = Fault::Pair(armings[i], armings[j]);
      SCOPED_TRACE(RunName(subject.library, fault));
      const Run<Seen> run = Fly(subject, fault);
      ++runs;
      ExpectClean(run.ledger);
      subject.expect(plain.seen, run.seen, fault);
      const bool reached = run.ledger.calls[int(armings[i].site)] >= armings[i].call ||
                           run.ledger.calls[int(armings[j].site)] >= armings[j].call;
      EXPECT_EQ(run.ledger.failures > 0, reached);
      if (::testing::Test::HasFailure()) return runs;  // one pair's story is enough to read
    }
  }
  ::testing::Test::RecordProperty("runs", runs);
  return runs;
}

}  // namespace fault_sweep
