/*
 * Keeps the world's objects at fixed addresses and makes them findable by id, record, name and
 * owner. The pool hands out raw slots, the table builds objects in them and orders them by id, and
 * Objects adds the indexes on top. Creation passes through Add, which also ties the object's name
 * to the table, so that a later assignment to the name goes through Rename. Destruction runs the
 * other way: the indexes let go first, then the table ends the object and frees its slot.
 */
#include "host/world/objects.h"

#include <algorithm>
#include <new>
#include <utility>

namespace host::world {

WorldObject* ObjectPool::Make() {
  if (!free_.empty()) {
    WorldObject* slot = free_.back();
    free_.pop_back();
    return new (slot) WorldObject();
  }
  // The count starts at kSlots, so the first call allocates a block before blocks_.back() is used.
  if (usedInLast_ == kSlots) {
    blocks_.push_back(std::make_unique<Block>());
    usedInLast_ = 0;
  }
  void* slot = blocks_.back()->bytes + usedInLast_ * sizeof(WorldObject);
  WorldObject* made = new (slot) WorldObject();
  ++usedInLast_;
  return made;
}

void ObjectPool::Free(WorldObject* object) {
  // The slot first, so that a failure to note it leaks a slot, not an object.
  free_.push_back(object);
  object->~WorldObject();
}

ObjectTable::~ObjectTable() {
  // The pool's blocks are plain bytes and run no destructors of their own; holes were already
  // destroyed by Free.
  for (const Entry& entry : entries_) {
    if (entry.second != nullptr) entry.second->~WorldObject();
  }
}

WorldObject& ObjectTable::Append(std::uint32_t id) {
  // Room first, so that nothing fails past the object's making.
  if (entries_.size() == entries_.capacity()) entries_.reserve(std::max<std::size_t>(16, 2 * entries_.size()));
  WorldObject* object = pool_.Make();
  object->id = id;
  entries_.emplace_back(id, object);
  return *object;
}

void ObjectTable::Erase(std::uint32_t id) {
  const auto at = std::lower_bound(entries_.begin(), entries_.end(), id,
                                   [](const Entry& entry, std::uint32_t wanted) { return entry.first < wanted; });
  if (at == entries_.end() || at->first != id || at->second == nullptr) return;
  pool_.Free(at->second);
  at->second = nullptr;
  // With 16 entries the eighth hole stays (16 <= 16) and the ninth closes the table up (18 > 16).
  // Only entries shift, so pointers to objects hold, but iterators do not.
  if (++holes_ * 2 <= entries_.size()) return;
  entries_.erase(
      std::remove_if(entries_.begin(), entries_.end(), [](const Entry& entry) { return entry.second == nullptr; }),
      entries_.end());
  holes_ = 0;
}

ObjectName& ObjectName::operator=(std::string name) {
  if (table_ != nullptr) {
    table_->Rename(id_, std::move(name));
  } else {
    value_ = std::move(name);
  }
  return *this;
}

Objects::Objects() {
  WorldObject& user = Add();
  user.isUser = true;
  user.active = true;
  user_ = &user;
}

WorldObject& Objects::Add() {
  const std::uint32_t id = nextId_;
  if (byId_.size() <= id) byId_.resize(std::size_t{id} + 1, nullptr);
  // Indexed under its initial name, so that the first rename finds an entry to remove.
  byName_[std::string()].insert(id);
  // Ids only grow, so each new object goes last.
  WorldObject& added = objects_.Append(id);
  ++nextId_;
  byId_[id] = &added;
  added.name.table_ = this;
  added.name.id_ = id;
  return added;
}

WorldObject& Objects::Create(int owner) {
  WorldObject& created = Add();
  created.owner = owner;
  created.record = &created.recordSlot;
  created.record->handle = HandleOf(created);
  byRecord_.emplace(created.record, &created);
  ++createdBy_[owner];
  return created;
}

void Objects::Destroy(std::uint32_t id) {
  if (id == kUserId) return;
  const WorldObject* found = FindById(id);
  if (found == nullptr) return;
  const WorldObject& object = *found;
  // The indexes are cleared through the object's own record, name and owner, so this must come
  // before objects_.Erase ends it.
  byRecord_.erase(object.record);
  Unindex(object);
  if (const auto count = createdBy_.find(object.owner); count != createdBy_.end() && --count->second == 0) {
    createdBy_.erase(count);
  }
  byId_[id] = nullptr;
  objects_.Erase(id);
}

void Objects::Unindex(const WorldObject& object) {
  const auto named = byName_.find(object.name.value_);
  if (named == byName_.end()) return;
  named->second.erase(object.id);
  if (named->second.empty()) byName_.erase(named);
}

void Objects::Rename(std::uint32_t id, std::string name) {
  WorldObject* object = FindById(id);
  if (object == nullptr) return;
  // Without this return, the insert below would change nothing and Unindex would then remove the
  // object's only entry.
  if (object->name.value_ == name) return;
  // The new entry first: should it fail, the old one still stands.
  auto named = byName_.find(name);
  if (named == byName_.end()) named = byName_.emplace(name, std::set<std::uint32_t>{}).first;
  named->second.insert(id);
  Unindex(*object);
  object->name.value_ = std::move(name);
}

frame::ObjectHandle Objects::HandleOf(const WorldObject& object) const {
  // Id 5 gives the words marker, 5 and 0xFFFFFFFA, the pattern Find checks.
  return frame::ObjectHandle{{kHandleMarker, object.id, ~object.id}};
}

WorldObject* Objects::FindByRecord(const frame::ObjectRecord* record) {
  const auto found = byRecord_.find(record);
  return found == byRecord_.end() ? nullptr : found->second;
}

const WorldObject* Objects::FindByName(std::string_view name) const {
  const auto named = byName_.find(name);
  if (named == byName_.end() || named->second.empty()) return nullptr;
  // The set is ordered, so its first id is the smallest.
  return byId_[*named->second.begin()];
}

std::size_t Objects::CreatedBy(int owner) const {
  const auto count = createdBy_.find(owner);
  return count == createdBy_.end() ? 0 : count->second;
}

}  // namespace host::world
