#include "host/world/objects.h"

#include <algorithm>
#include <utility>

namespace host::world {

WorldObject& ObjectTable::Append(std::uint32_t id, std::unique_ptr<WorldObject> object) {
  entries_.emplace_back(id, std::move(object));
  return *entries_.back().second;
}

void ObjectTable::Erase(std::uint32_t id) {
  const auto at = std::lower_bound(entries_.begin(), entries_.end(), id,
                                   [](const Entry& entry, std::uint32_t wanted) { return entry.first < wanted; });
  if (at == entries_.end() || at->first != id || at->second == nullptr) return;
  at->second.reset();
  if (++holes_ * 2 <= entries_.size()) return;
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& entry) { return entry.second == nullptr; }),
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
  auto user = std::make_unique<WorldObject>();
  user->id = kUserId;
  user->isUser = true;
  user->active = true;
  user_ = &Add(std::move(user));
}

WorldObject& Objects::Add(std::unique_ptr<WorldObject> object) {
  const std::uint32_t id = object->id;
  if (byId_.size() <= id) byId_.resize(std::size_t{id} + 1, nullptr);
  // Ids only grow, so each new object goes last.
  WorldObject& added = objects_.Append(id, std::move(object));
  byId_[id] = &added;
  byName_[added.name.value_].insert(id);
  added.name.table_ = this;
  added.name.id_ = id;
  return added;
}

WorldObject& Objects::Create(int owner) {
  auto object = std::make_unique<WorldObject>();
  object->id = nextId_++;
  object->owner = owner;
  object->record = std::make_unique<frame::ObjectRecord>();
  object->record->handle = HandleOf(*object);
  const frame::ObjectRecord* record = object->record.get();
  WorldObject& created = Add(std::move(object));
  byRecord_.emplace(record, &created);
  ++createdBy_[owner];
  return created;
}

void Objects::Destroy(std::uint32_t id) {
  if (id == kUserId) return;
  const WorldObject* found = FindById(id);
  if (found == nullptr) return;
  const WorldObject& object = *found;
  byRecord_.erase(object.record.get());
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
  if (object->name.value_ == name) return;
  // The new entry first: should it fail, the old one still stands.
  auto named = byName_.find(name);
  if (named == byName_.end()) named = byName_.emplace(name, std::set<std::uint32_t>{}).first;
  named->second.insert(id);
  Unindex(*object);
  object->name.value_ = std::move(name);
}

frame::ObjectHandle Objects::HandleOf(const WorldObject& object) const {
  return frame::ObjectHandle{{kHandleMarker, object.id, ~object.id}};
}


WorldObject* Objects::FindByRecord(const frame::ObjectRecord* record) {
  const auto found = byRecord_.find(record);
  return found == byRecord_.end() ? nullptr : found->second;
}


const WorldObject* Objects::FindByName(std::string_view name) const {
  const auto named = byName_.find(name);
  if (named == byName_.end() || named->second.empty()) return nullptr;
  return byId_[*named->second.begin()];
}

std::size_t Objects::CreatedBy(int owner) const {
  const auto count = createdBy_.find(owner);
  return count == createdBy_.end() ? 0 : count->second;
}

}  // namespace host::world
