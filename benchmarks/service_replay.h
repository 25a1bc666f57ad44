// Service tables that take the host out of a plug-in's frame. Through the
// forwarding table a plug-in talks to the reference host as usual, and a
// stretch of its frames can be recorded: every service call, what went in
// and what the host answered. The bare table then answers the same calls in
// the same order from that record at the cost of a function call and a
// copy, and drops what the plug-in sends; the checking table does the same
// and also compares everything the plug-in passes in with the record.
//
// An image of the plug-in (its library's writable data and the host memory
// it holds) taken before the stretch puts it back where the stretch began,
// so that the stretch can be replayed again and again exactly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frame/service_list.h"
#include "host/loader.h"

namespace benchmarks::replay {

const frame::ServiceEntry* ForwardingTable();
const frame::ServiceEntry* BareTable();
const frame::ServiceEntry* CheckingTable();

// Hands the plug-in one of the tables.
void Use(host::Plugin& plugin, const frame::ServiceEntry* table);

// Through the forwarding table: records from here, one frame at a time. A
// frame that gives memory or a world object back is not recorded and ends
// the stretch: the host is not told, so an image taken before stays whole.
void StartRecording();
void EndRecordedFrame();
// False when the last frame gave something back (and was dropped).
bool StretchGoesOn();
void StopRecording();
std::size_t RecordedFrames();

// Through the bare or checking table: the calls of recorded frame `index`.
void BeginReplayedFrame(std::size_t index);
// False once a replayed call differed from the record: another service, one
// too many or too few, or (checking) other values passed in.
bool EndReplayedFrame();
// The calls of recorded frame `index` answered by the bare table with no
// plug-in around them, each from a function of its own that makes the call
// (`answer`), or only goes to that function and back (not `answer`): the
// difference is what the answers alone cost a frame.
void AnswerRecordedFrame(std::size_t index, bool answer);
double RecordedCallsPerFrame();
bool ReplayFaithful();
void ResetFaithful();
// The last status text of the frame the checking table replayed, or empty.
const char* LastShownText();

// The plug-in's own state, copied and put back.
class Image {
 public:
  // The writable data of the library that holds `plugin`'s entry points, and
  // every host block the forwarding table saw it take and keep.
  bool Take(const host::Plugin& plugin);
  void Restore() const;
  std::size_t Bytes() const;

 private:
  struct Piece {
    unsigned char* at;
    std::vector<unsigned char> bytes;
  };
  std::vector<Piece> pieces_;
};

}  // namespace benchmarks::replay
