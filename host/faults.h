// A plan of failures for the services a plug-in must survive losing: the
// host can be told to fail the n-th call at a site, once or from then on, and
// answers that call as the service answers when it really cannot do its work.
// Every site counts the calls plug-in code makes there, so a test that walks
// n = 1, 2, ... knows when it has gone past the last call.
#pragma once

#include <array>
#include <cstddef>

namespace host {

enum class FaultSite : int {
  kOpenStream,         // HostOpenStream: 0, nothing opened
  kCreateWorldObject,  // HostCreateWorldObject: null, no object
  kNearestAirport,     // HostGetNearestAirport: 0, the record left as it was
  kOpenWindow,         // HostOpenWindow: no window
  kAllocateMemory,     // HostAllocateMemory: null
  kWriteFile,          // a plug-in's own fopen for writing: null, errno ENOSPC
  // The files the host reads for a plug-in, each failing as a FaultKind says.
  kReadStream,      // the file behind HostOpenStream
  kReadObjectFile,  // the definition file of HostCreateWorldObject
  kReadModelFile,   // the model file read for a definition that lacks sizes
  kReadWindowFile,  // the definition file of HostOpenWindow
  // A plug-in's own calls into its C library.
  kReadFile,    // fread, failing as a FaultKind says
  kWriteText,   // fwrite, fputs, fprintf: nothing written, errno ENOSPC
  kCloseFile,   // fclose: closed, but EOF, errno EIO; what was written is lost
  kRemoveFile,  // remove: the file stays, errno EACCES
};
inline constexpr int kFaultSiteCount = 14;

// "OpenStream", "CreateWorldObject", ...
const char* FaultSiteName(FaultSite site);

enum class FaultMode {
  kOnce,        // only the armed call fails
  kFromThenOn,  // the armed call and every later one fail
};

const char* FaultModeName(FaultMode mode);

// How a read fails at a read site: as on a failing disk, as a folder read as
// a file, or short: the read gives half of what it would and the file seems
// to end there. The other sites fail in one way only.
enum class FaultKind {
  kIoError,   // EIO
  kIsFolder,  // EISDIR
  kShortRead,
};

// "EIO", "EISDIR", "short read"
const char* FaultKindName(FaultKind kind);
bool IsReadSite(FaultSite site);

class FaultPlan {
 public:
  // Fails call number `call` (from 1) at `site`, counting from the start of
  // the plan; arming again replaces the site's earlier arming. The kind
  // matters only at a read site.
  void Arm(FaultSite site, long call, FaultMode mode, FaultKind kind = FaultKind::kIoError);
  void Disarm(FaultSite site);
  // Disarms every site and forgets the counts.
  void Clear();

  // Counts one call at the site and tells whether it is to fail. Allocates
  // nothing: the file interposer calls it before the real fopen is known.
  bool Fail(FaultSite site);

  long Calls(FaultSite site) const { return Of(site).calls; }
  long Failures(FaultSite site) const { return Of(site).failures; }
  // How the site's failing calls fail.
  FaultKind Kind(FaultSite site) const { return Of(site).kind; }

 private:
  struct Site {
    long calls = 0;
    long failures = 0;
    long armedCall = 0;  // 0: not armed
    FaultMode mode = FaultMode::kOnce;
    FaultKind kind = FaultKind::kIoError;
  };
  Site& Of(FaultSite site) { return sites_[static_cast<std::size_t>(site)]; }
  const Site& Of(FaultSite site) const { return sites_[static_cast<std::size_t>(site)]; }

  std::array<Site, kFaultSiteCount> sites_{};
};

}  // namespace host
