/*
 * Carries out single runs of the fault sweep and answers which armed calls failed in them. A
 * flight copies the add-on folder, prepares it, arms the faults and loads the library; landing
 * unloads it and gathers what was left. The run's name sits in a global buffer, where the crash
 * handler can reach it.
 */
#include "tests/faults/sweep.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace fault_sweep {
namespace {

// The run's name where a crash can still print it.
char gRunName[256] = "(the plain session)";

// Keeps to write, strlen, signal and raise: a crash may interrupt the allocator or stdio, where
// building a string or printing could hang.
extern "C" void NoteCrash(int signal) {
  static const char prefix[] = "\ncrashed in fault sweep run: ";
  (void)!write(STDERR_FILENO, prefix, sizeof prefix - 1);
  (void)!write(STDERR_FILENO, gRunName, std::strlen(gRunName));
  (void)!write(STDERR_FILENO, "\n", 1);
  // With the default action back, the raised signal ends the process instead of entering this
  // handler again.
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

std::string ArmingName(const Arming& a) {
  std::string name = std::string(host::FaultSiteName(a.site)) + " call " + std::to_string(a.call) + ", ";
  if (host::IsReadSite(a.site)) name += std::string(host::FaultKindName(a.kind)) + ", ";
  return name + host::FaultModeName(a.mode);
}

}  // namespace

bool Fault::Failed(FaultSite at, long k) const {
  for (int i = 0; i < count; ++i) {
    if (armings[i].Failed(at, k)) return true;
  }
  return false;
}

bool Fault::Lost(FaultSite at, long k) const {
  for (int i = 0; i < count; ++i) {
    // A short read still delivers data, so it is not a loss. In a pair, one arming that qualifies
    // is enough.
    if (armings[i].Failed(at, k) && !(host::IsReadSite(at) && armings[i].kind == FaultKind::kShortRead)) return true;
  }
  return false;
}

bool Fault::Shortened(FaultSite at, long k) const {
  for (int i = 0; i < count; ++i) {
    if (armings[i].Failed(at, k) && host::IsReadSite(at) && armings[i].kind == FaultKind::kShortRead) return true;
  }
  return false;
}

bool Fault::Touches(FaultSite at) const {
  for (int i = 0; i < count; ++i) {
    if (armings[i].site == at) return true;
  }
  return false;
}

bool Fault::OnlyAt(std::initializer_list<FaultSite> sites) const {
  for (int i = 0; i < count; ++i) {
    if (std::find(sites.begin(), sites.end(), armings[i].site) == sites.end()) return false;
  }
  // A fault without armings also ends here, so it passes for whatever sites are given.
  return true;
}

std::string RunName(const char* library, const Fault& fault) {
  if (fault.count == 0) return std::string(library) + ", no fault";
  std::string name = std::string(library) + ", " + ArmingName(fault.armings[0]);
  if (fault.IsPair()) name += " + " + ArmingName(fault.armings[1]);
  return name;
}

void NoteCrashes() {
  for (int signal : {SIGSEGV, SIGFPE, SIGILL, SIGABRT}) std::signal(signal, NoteCrash);
#ifdef SIGBUS
  std::signal(SIGBUS, NoteCrash);
#endif
}

// A longer name is cut to 255 characters, which keeps the terminator that the handler's strlen
// needs.
void NameRun(const std::string& name) { std::snprintf(gRunName, sizeof gRunName, "%s", name.c_str()); }

void ExpectClean(const Ledger& ledger) {
  for (const std::string& breach : ledger.breaches) ADD_FAILURE() << "breach: " << breach;
  EXPECT_EQ(ledger.memoryLeft, 0u) << "blocks of host memory left after the unload";
  EXPECT_EQ(ledger.objectsLeft, 0u) << "world objects left after the unload";
}

std::vector<FaultKind> KindsOf(FaultSite site) {
  if (!host::IsReadSite(site)) return {FaultKind::kIoError};
  return {FaultKind::kIoError, FaultKind::kIsFolder, FaultKind::kShortRead};
}

Flight::Flight(const char* library, const Fault& fault, Preparation first, Preparation then) {
  std::filesystem::copy(std::filesystem::path(GLIDING_SOURCE_DIR) / "addon", folder_.Path(),
                        std::filesystem::copy_options::recursive);
  // The subject's preparation goes first, so that the run's own can change or remove what it
  // wrote.
  if (first != nullptr) first(folder_.Path());
  if (then != nullptr) then(folder_.Path());
  host_ = std::make_unique<host::Host>(folder_.Path().string());
  // Arming precedes the load, so the plan is in force before the library's code first runs.
  for (int i = 0; i < fault.count; ++i) {
    const Arming& a = fault.armings[i];
    host_->faults.Arm(a.site, a.call, a.mode, a.kind);
  }
  std::string error;
  if (host_->Load(testing_support::PluginPath(library), &error) == nullptr) {
    ADD_FAILURE() << error;
    // Fly sees `loaded` still false and returns without a session or a landing.
    return;
  }
  host_->Start();
  loaded = true;
}

Ledger Flight::Land() {
  host::Host& h = *host_;
  // Unloading comes before the counts, so what the library gives back on its way out is not
  // reported as left.
  h.Unload();
  Ledger ledger;
  ledger.breaches = h.ledger.breaches;
  ledger.memoryLeft = h.memory.Outstanding();
  ledger.objectsLeft = h.world.objects.CreatedCount();
  for (int s = 0; s < host::kFaultSiteCount; ++s) {
    ledger.calls[s] = h.faults.Calls(FaultSite(s));
    ledger.failures += h.faults.Failures(FaultSite(s));
  }
  return ledger;
}

}  // namespace fault_sweep
