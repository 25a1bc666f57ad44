// The world's objects: the user's aircraft and the objects plug-ins create.
// Each is named to plug-ins by a 12-byte handle; a created object also has a
// host-owned record whose first word is the plug-in's.
//
// Plug-ins may create many objects and look them up every frame, so every
// lookup (by handle, record, id or name) and the count per owner take
// constant time; only iterating All() walks the objects, in a flat table in
// id order, so that a walk of every frame reads memory in order rather than
// following a tree's links.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "frame/records.h"
#include "host/world/geometry.h"

namespace host::world {

class Objects;

// An object's name. Assigning one keeps its table's index by name up to date.
class ObjectName {
 public:
  ObjectName() = default;
  ObjectName(const ObjectName&) = delete;
  ObjectName& operator=(const ObjectName&) = delete;

  ObjectName& operator=(std::string name);
  const std::string& str() const { return value_; }
  operator std::string_view() const { return value_; }
  friend bool operator==(const ObjectName& name, std::string_view text) { return name.value_ == text; }

 private:
  friend class Objects;
  std::string value_;
  Objects* table_ = nullptr;  // null until the object is in a table
  std::uint32_t id_ = 0;
};

// What a frame reads and writes of every object (where it is and points, how
// fast it moves, how it rests on the ground) fills its first cache line, and
// the record a plug-in names it by, with the id, the second: the slot's first
// 128 bytes, which a plug-in placing an object and the world's walk touch,
// and nothing else of it.
struct alignas(128) WorldObject {
  WorldObject() = default;
  // The record points into the object itself.
  WorldObject(const WorldObject&) = delete;
  WorldObject& operator=(const WorldObject&) = delete;

  frame::Position position{};
  frame::Orientation orientation{};
  double speedKnots = 0.0;
  double restHeightFeet = 0.0;  // height of the reference point above the ground when resting on it
  // Where `record` points for a created object; unused by the user's aircraft.
  frame::ObjectRecord recordSlot{};
  std::uint32_t id = 0;
  bool isUser = false;
  // A plug-in set the speed since the world last moved; the world reads and
  // clears it for the user's aircraft, the one it may fly itself.
  bool speedSet = false;
  bool active = false;
  int owner = 0;  // reference number of the plug-in that created it, set at creation; 0 for the host's own
  int option = 0;
  double size = 0.0;                      // HostGetObjectSize
  frame::ObjectRecord* record = nullptr;  // null for the user's aircraft
  // The sines of the heading and pitch it last moved along.
  KeptSines headingSines, pitchSines;
  std::string title;
  ObjectName name;  // HostSetObjectName; found by HostGetDistanceToNamedObject
  std::string labelA, labelB;
  std::string model;       // model name from the object's definition file
  std::string sourceFile;  // the file it was created from
};

// Where the objects live: blocks of slots taken in creation order, so that a
// walk over them reads memory forwards, not wherever the heap put each one.
// A destroyed object's slot goes to the next one made; objects never move.
class ObjectPool {
 public:
  ObjectPool() = default;
  ObjectPool(const ObjectPool&) = delete;
  ObjectPool& operator=(const ObjectPool&) = delete;

  WorldObject* Make();
  void Free(WorldObject* object);

 private:
  static constexpr std::size_t kSlots = 256;
  struct Block {
    alignas(WorldObject) unsigned char bytes[kSlots * sizeof(WorldObject)];
  };
  std::vector<std::unique_ptr<Block>> blocks_;
  std::size_t usedInLast_ = kSlots;  // slots of the last block handed out
  std::vector<WorldObject*> free_;
};

// The objects by ascending id, each as (id, object), owned by the table. A destroyed object
// leaves a hole that iteration steps over, until holes are half the table
// and it is closed up: destroying costs constant time, amortised, and the
// walk stays in proportion to the living objects.
class ObjectTable {
 public:
  using Entry = std::pair<std::uint32_t, WorldObject*>;

  ObjectTable() = default;
  ObjectTable(const ObjectTable&) = delete;
  ObjectTable& operator=(const ObjectTable&) = delete;
  ~ObjectTable();

  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Entry;
    using difference_type = std::ptrdiff_t;
    using pointer = const Entry*;
    using reference = const Entry&;

    Iterator() = default;
    Iterator(const Entry* at, const Entry* end) : at_(at), end_(end) { Skip(); }
    reference operator*() const { return *at_; }
    pointer operator->() const { return at_; }
    Iterator& operator++() {
      ++at_;
      Skip();
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.at_ == b.at_; }
    friend bool operator!=(const Iterator& a, const Iterator& b) { return a.at_ != b.at_; }

   private:
    void Skip() {
      while (at_ != end_ && at_->second == nullptr) ++at_;
    }
    const Entry* at_ = nullptr;
    const Entry* end_ = nullptr;
  };

  Iterator begin() const { return {entries_.data(), entries_.data() + entries_.size()}; }
  Iterator end() const { return {entries_.data() + entries_.size(), entries_.data() + entries_.size()}; }
  std::size_t size() const { return entries_.size() - holes_; }

  // A new object, its id set; `id` above every id in the table.
  WorldObject& Append(std::uint32_t id);
  void Erase(std::uint32_t id);

 private:
  ObjectPool pool_;
  std::vector<Entry> entries_;
  std::size_t holes_ = 0;
};

class Objects {
 public:
  using Table = ObjectTable;

  Objects();
  // The objects' names point back at their table.
  Objects(const Objects&) = delete;
  Objects& operator=(const Objects&) = delete;

  WorldObject& User() { return *user_; }
  const WorldObject& User() const { return *user_; }

  // A new object with a fresh id and record; its handle is in the record.
  WorldObject& Create(int owner);
  // Removes the object; the user's aircraft stays.
  void Destroy(std::uint32_t id);

  frame::ObjectHandle HandleOf(const WorldObject& object) const;
  // Null for a handle that names no living object.
  WorldObject* Find(const frame::ObjectHandle* handle) {
    if (handle == nullptr || handle->words[0] != kHandleMarker || handle->words[2] != ~handle->words[1]) return nullptr;
    return FindById(handle->words[1]);
  }
  WorldObject* FindByRecord(const frame::ObjectRecord* record);
  WorldObject* FindById(std::uint32_t id) { return id < byId_.size() ? byId_[id] : nullptr; }
  // A plug-in that places many objects a frame mostly goes through them in
  // the order it made them: the slot of the one made a few after `id` is
  // fetched while this one is served, so that a world larger than the cache
  // does not wait on each. Only a hint; nothing is read or changed.
  void PrefetchAfter(std::uint32_t id) const {
    const std::size_t next = std::size_t{id} + kPrefetchAhead;
    if (next >= byId_.size()) return;
    if (const WorldObject* object = byId_[next]) {
      __builtin_prefetch(object);
      __builtin_prefetch(reinterpret_cast<const char*>(object) + 64);
    }
  }
  // The living object of that name with the smallest id.
  const WorldObject* FindByName(std::string_view name) const;
  WorldObject* FindByName(std::string_view name) {
    return const_cast<WorldObject*>(static_cast<const Objects&>(*this).FindByName(name));
  }

  // Objects other than the user's aircraft.
  std::size_t CreatedCount() const { return objects_.size() - 1; }
  std::size_t CreatedBy(int owner) const;

  // In ascending id order: creation order.
  const Table& All() const { return objects_; }

  static constexpr std::uint32_t kUserId = 1;
  static constexpr std::size_t kPrefetchAhead = 64;

 private:
  friend class ObjectName;
  // A handle carries the id twice (once inverted) behind a marker, so that a
  // stale or forged handle is told from a living one.
  static constexpr std::uint32_t kHandleMarker = 0x4f424a48;  // "OBJH"

  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };
  // Ids in a set, so that of several objects of one name the smallest id is
  // the first.
  using NameIndex = std::unordered_map<std::string, std::set<std::uint32_t>, NameHash, std::equal_to<>>;

  WorldObject& Add();
  void Rename(std::uint32_t id, std::string name);
  void Unindex(const WorldObject& object);

  Table objects_;
  // Indexed by id: plug-ins name an object by handle in nearly every call,
  // so this is a load, not a hash. Null once destroyed; ids only grow, so it
  // holds a word for every object ever made.
  std::vector<WorldObject*> byId_;
  std::unordered_map<const frame::ObjectRecord*, WorldObject*> byRecord_;
  NameIndex byName_;
  std::unordered_map<int, std::size_t> createdBy_;
  WorldObject* user_ = nullptr;
  std::uint32_t nextId_ = kUserId;  // the user's aircraft is made first
};

}  // namespace host::world
