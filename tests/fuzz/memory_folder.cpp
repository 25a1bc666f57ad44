/*
 * Keeps a tree of files and folders keyed by tidy relative paths, and defines C library calls
 * under their own names so that callers reach the tree instead of the disk. A call that takes a
 * path first asks Inside whether the path belongs to the tree; if not, it goes on to the real
 * function, found through dlsym. Calls on a handle carry no path, so they know their own
 * descriptors by number and their own listings by membership in gListings. Text written to a
 * stream gathers in a Writer and reaches the file at fclose. The shared tables have no lock, so
 * calls that use them must not overlap.
 */
#include "tests/fuzz/memory_folder.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace fuzz_entry {
namespace {

// The one living folder, which the C calls below must find without being passed it; null sends
// their paths to the real functions.
MemoryFolder* gCurrent = nullptr;

// A path without a slash lies in the root, so "marker.txt" gives "" and "data/marker.txt" gives
// "data".
std::string ParentOf(const std::string& inside) {
  const std::size_t slash = inside.rfind('/');
  return slash == std::string::npos ? std::string() : inside.substr(0, slash);
}

}  // namespace

MemoryFolder::MemoryFolder() {
  if (gCurrent != nullptr) throw std::logic_error("only one memory folder may exist at a time");
  // The root is an ordinary entry with an empty name, so IsFolder and Create need no special case
  // for files at the top.
  folders_.insert("");
  gCurrent = this;
}

// Unhooks the folder before emptying it. A stream still open for writing then finds no current
// folder when closed and drops its text.
MemoryFolder::~MemoryFolder() {
  gCurrent = nullptr;
  Clear();
}

void MemoryFolder::Clear() {
  files_.clear();
  folders_ = {""};
}

// Inserts each prefix that ends before a slash, then the whole path: "addon/modules/pc" adds
// "addon", "addon/modules" and "addon/modules/pc". The path is stored as given, so it must already
// be in the tidy form Inside produces or lookups will not match it.
void MemoryFolder::MakeFolder(std::string_view path) {
  for (std::size_t end = path.find('/'); ; end = path.find('/', end + 1)) {
    folders_.insert(std::string(path.substr(0, end)));
    if (end == std::string_view::npos) return;
  }
}

// Unlike Create, this makes missing parent folders, and it replaces the text of a file already
// there.
void MemoryFolder::Put(std::string_view path, std::string_view text) {
  const std::string inside(path);
  MakeFolder(ParentOf(inside));
  files_[inside] = File{std::string(text)};
}

std::vector<std::string> MemoryFolder::Names(std::string_view folder) const {
  // The slash in the prefix keeps a sibling such as "database" out of a listing of "data"; the
  // root needs no prefix, as stored paths do not begin with a slash.
  const std::string prefix = folder.empty() ? std::string() : std::string(folder) + "/";
  std::vector<std::string> names;
  auto add = [&](const std::string& path) {
    if (path.empty() || path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0) return;
    // A further slash after the prefix means the entry lies deeper. Listing the root therefore
    // takes "modules" but passes over "modules/pc".
    if (path.find('/', prefix.size()) == std::string::npos) names.push_back(path.substr(prefix.size()));
  };
  // Folders come before files, and both groups are in sorted order, so a listing is the same on
  // every run.
  for (const std::string& path : folders_) add(path);
  for (const auto& [path, file] : files_) add(path);
  return names;
}

MemoryFolder* MemoryFolder::Current() { return gCurrent; }

// Works on the text of the path alone and does not ask whether anything exists there. A true
// result also tells callers that Current is not null, which they rely on when they dereference it.
bool MemoryFolder::Inside(const char* path, std::string* inside) {
  if (gCurrent == nullptr || path == nullptr || path[0] == '/') return false;
  const std::string_view text(path);
  // Most paths need no tidying: no empty part, none that starts with a dot.
  bool plain = !text.empty() && text.back() != '/';
  // A name that merely starts with a dot, such as ".keep", also fails this test; the slower path
  // below gives the right answer for it.
  for (std::size_t i = 0; plain && i < text.size(); ++i) {
    const bool partStarts = i == 0 || text[i - 1] == '/';
    plain = !(partStarts && (text[i] == '/' || text[i] == '.'));
  }
  if (plain) {
    inside->assign(text);
    return true;
  }
  std::vector<std::string_view> parts;
  // The bound includes the size itself so that an empty path or a trailing slash yields one last
  // empty part, which is skipped. After the final part start is size + 1 and the loop ends.
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find('/', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view part = text.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // Climbing above the root settles the answer at once, even if later parts would lead back
      // in. The name ".." is never stored by Create, which refuses it, so lookups miss.
      if (parts.empty()) {
        *inside = "..";  // out of the folder: names nothing it holds
        return true;
      }
      parts.pop_back();
    } else {
      parts.push_back(part);
    }
  }
  // Joins what is left: "modules/pc/../pc/Settings.txt" becomes "modules/pc/Settings.txt", and "."
  // becomes "", the root.
  inside->clear();
  for (std::string_view part : parts) {
    if (!inside->empty()) *inside += '/';
    *inside += part;
  }
  return true;
}

// The pointer stays good while other files come and go, since map nodes do not move; removing this
// file or clearing the folder ends it.
MemoryFolder::File* MemoryFolder::Find(const std::string& inside) {
  const auto found = files_.find(inside);
  return found == files_.end() ? nullptr : &found->second;
}

// Opening for writing empties an existing file here, before any new text arrives.
MemoryFolder::File* MemoryFolder::Create(const std::string& inside) {
  if (inside == ".." || IsFolder(inside)) {
    errno = inside == ".." ? EACCES : EISDIR;
    return nullptr;
  }
  if (!IsFolder(ParentOf(inside))) {
    // A parent that exists as a file gives a different error from one that does not exist, as on a
    // disk.
    errno = Find(ParentOf(inside)) != nullptr ? ENOTDIR : ENOENT;
    return nullptr;
  }
  File& file = files_[inside];
  file = File{};
  return &file;
}

bool MemoryFolder::Remove(const std::string& inside) {
  if (Find(inside) != nullptr) {
    files_.erase(inside);
    return true;
  }
  if (inside.empty() || !IsFolder(inside)) {
    errno = inside.empty() ? EBUSY : ENOENT;
    return false;
  }
  // A folder must be empty to go, otherwise its entries would stay in the maps without a parent.
  if (!Names(inside).empty()) {
    errno = ENOTEMPTY;
    return false;
  }
  folders_.erase(inside);
  return true;
}

}  // namespace fuzz_entry

// --- The C library's calls -------------------------------------------------

namespace {

using fuzz_entry::MemoryFolder;

// Finds the next definition of the name after this program's own; calling the function directly
// would come straight back to the replacement and recurse.
template <typename Function>
Function Real(const char* name) {
  // dlsym returns an object pointer, so its bytes are copied into the function pointer, which
  // requires equal sizes.
  static_assert(sizeof(Function) == sizeof(void*));
  void* found = dlsym(RTLD_NEXT, name);
  if (found == nullptr) std::abort();  // the program cannot do without it
  Function function;
  std::memcpy(&function, &found, sizeof found);
  return function;
}

// A listing opendir hands out in place of the C library's.
struct Listing {
  // The two vectors run in parallel: folders[i] tells whether names[i] is a folder.
  std::vector<std::string> names;
  std::vector<bool> folders;
  std::size_t next = 0;
  dirent entry{};
};
// The listings still open. A DIR pointer absent from here belongs to the real library and must be
// passed on to it.
std::set<void*> gListings;

// A file open for writing; closing it puts the text into the file, if the
// file is still there.
struct Writer {
  std::string path;
  std::string text;
};

// Reporting the full size tells the stream that everything was taken, so it does not retry or set
// its error flag.
ssize_t Write(void* cookie, const char* data, std::size_t size) {
  static_cast<Writer*>(cookie)->text.append(data, size);
  return ssize_t(size);
}

int CloseWriter(void* cookie) {
  auto* writer = static_cast<Writer*>(cookie);
  // Looks the file up again by path instead of keeping a pointer, since the file or the whole
  // folder may be gone by now.
  if (MemoryFolder* folder = MemoryFolder::Current()) {
    if (MemoryFolder::File* file = folder->Find(writer->path)) file->text = std::move(writer->text);
  }
  delete writer;
  return 0;
}

std::FILE* OpenInMemory(MemoryFolder& folder, const std::string& inside, const char* mode) {
  const bool reads = mode[0] == 'r';
  if (std::strchr(mode, '+') != nullptr || !(reads || mode[0] == 'w' || mode[0] == 'a')) {
    errno = EINVAL;  // not a mode the plug-ins use
    return nullptr;
  }
  if (reads) {
    MemoryFolder::File* file = folder.Find(inside);
    if (file == nullptr) {
      errno = folder.IsFolder(inside) ? EISDIR : ENOENT;
      return nullptr;
    }
    // The stream reads the file's own bytes without a copy, so the file must stay in place and
    // unchanged until the stream is closed.
    return fmemopen(file->text.data(), file->text.size(), "r");
  }
  auto* writer = new Writer{inside, {}};
  // The old text has to be taken before Create, which empties the file. Appending "more\n" to
  // "<bgno>\n42\n" thus ends with all 15 bytes.
  if (mode[0] == 'a') {
    if (const MemoryFolder::File* old = folder.Find(inside)) writer->text = old->text;
  }
  if (folder.Create(inside) == nullptr) {
    delete writer;
    return nullptr;
  }
  // Unbuffered: every write goes straight into the writer's text.
  std::FILE* stream = fopencookie(writer, mode, {nullptr, &Write, nullptr, &CloseWriter});
  if (stream == nullptr) {
    delete writer;
    return nullptr;
  }
  std::setvbuf(stream, nullptr, _IONBF, 0);
  return stream;
}

std::FILE* Open(const char* name, const char* path, const char* mode) {
  std::string inside;
  if (mode != nullptr && MemoryFolder::Inside(path, &inside)) return OpenInMemory(*MemoryFolder::Current(), inside, mode);
  using Function = std::FILE* (*)(const char*, const char*);
  static Function fopenReal = Real<Function>("fopen");
  static Function fopen64Real = Real<Function>("fopen64");
  return (std::strcmp(name, "fopen") == 0 ? fopenReal : fopen64Real)(path, mode);
}

// Descriptors open on files in memory, numbered far above any the system
// hands out; each reads its own copy of the content.
constexpr int kFirstDescriptor = 1 << 24;
struct Reader {
  std::string content;
  std::size_t next = 0;
};
std::map<int, Reader> gReaders;
// Numbers are not reused, so a descriptor used after its close fails with EBADF instead of reading
// another file.
int gNextDescriptor = kFirstDescriptor;

int DescriptorOf(std::string_view content) {
  const int fd = gNextDescriptor++;
  gReaders[fd] = Reader{std::string(content)};
  return fd;
}

int OpenDescriptor(const char* name, const char* path, int flags, mode_t mode) {
  using Function = int (*)(const char*, int, ...);
  std::string inside;
  if (!MemoryFolder::Inside(path, &inside)) {
    static Function openReal = Real<Function>("open");
    static Function open64Real = Real<Function>("open64");
    return (std::strcmp(name, "open") == 0 ? openReal : open64Real)(path, flags, mode);
  }
  MemoryFolder& folder = *MemoryFolder::Current();
  // Checked before any lookup, so asking to write gives EROFS whether or not the file exists.
  if ((flags & O_ACCMODE) != O_RDONLY || (flags & O_CREAT) != 0) {
    errno = EROFS;  // the host writes its add-on files with fopen only
    return -1;
  }
  if (folder.IsFolder(inside)) {
    // The result is a system descriptor below kFirstDescriptor, so later calls on it go to the
    // real functions.
    static Function openReal = Real<Function>("open");
    return openReal(".", flags, mode);  // the real current folder stands for any folder
  }
  const MemoryFolder::File* file = folder.Find(inside);
  if (file == nullptr) {
    errno = ENOENT;
    return -1;
  }
  return DescriptorOf(file->text);
}

mode_t ModeOf(int flags, std::va_list args) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? mode_t(va_arg(args, int)) : 0;
}

}  // namespace

extern "C" std::FILE* fopen(const char* __restrict path, const char* __restrict mode) {
  return Open("fopen", path, mode);
}

extern "C" std::FILE* fopen64(const char* __restrict path, const char* __restrict mode) {
  return Open("fopen64", path, mode);
}

extern "C" int open(const char* path, int flags, ...) {
  std::va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  return OpenDescriptor("open", path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...) {
  std::va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  return OpenDescriptor("open64", path, flags, mode);
}

extern "C" ssize_t read(int fd, void* into, std::size_t size) {
  if (fd < kFirstDescriptor) {
    static auto real = Real<ssize_t (*)(int, void*, std::size_t)>("read");
    return real(fd, into, size);
  }
  const auto found = gReaders.find(fd);
  if (found == gReaders.end()) {
    errno = EBADF;
    return -1;
  }
  Reader& reader = found->second;
  // Gives what is left when less than asked for: 15 bytes read 10 at a time give 10, 5, then 0,
  // which means the end.
  const std::size_t got = std::min(size, reader.content.size() - reader.next);
  std::memcpy(into, reader.content.data() + reader.next, got);
  reader.next += got;
  return ssize_t(got);
}

extern "C" int fstat(int fd, struct stat* status) noexcept {
  if (fd < kFirstDescriptor) {
    static auto real = Real<int (*)(int, struct stat*)>("fstat");
    return real(fd, status);
  }
  const auto found = gReaders.find(fd);
  if (found == gReaders.end()) {
    errno = EBADF;
    return -1;
  }
  // Fields not set below read as zero rather than as whatever the caller's memory held.
  std::memset(status, 0, sizeof *status);
  status->st_mode = S_IFREG | 0644;
  status->st_size = off_t(found->second.content.size());
  status->st_nlink = 1;
  return 0;
}

extern "C" int close(int fd) {
  if (fd < kFirstDescriptor) {
    static auto real = Real<int (*)(int)>("close");
    return real(fd);
  }
  if (gReaders.erase(fd) == 0) {
    errno = EBADF;
    return -1;
  }
  return 0;
}

extern "C" int remove(const char* path) noexcept {
  std::string inside;
  if (!MemoryFolder::Inside(path, &inside)) {
    static auto real = Real<int (*)(const char*)>("remove");
    return real(path);
  }
  return MemoryFolder::Current()->Remove(inside) ? 0 : -1;
}

extern "C" int stat(const char* __restrict path, struct stat* __restrict status) noexcept {
  std::string inside;
  if (!MemoryFolder::Inside(path, &inside)) {
    static auto real = Real<int (*)(const char*, struct stat*)>("stat");
    return real(path, status);
  }
  MemoryFolder& folder = *MemoryFolder::Current();
  const MemoryFolder::File* file = folder.Find(inside);
  if (file == nullptr && !folder.IsFolder(inside)) {
    errno = ENOENT;
    return -1;
  }
  std::memset(status, 0, sizeof *status);
  status->st_mode = file != nullptr ? (S_IFREG | 0644) : (S_IFDIR | 0755);
  status->st_size = file != nullptr ? off_t(file->text.size()) : 0;
  status->st_nlink = 1;
  return 0;
}

extern "C" DIR* opendir(const char* path) {
  std::string inside;
  if (!MemoryFolder::Inside(path, &inside)) {
    static auto real = Real<DIR* (*)(const char*)>("opendir");
    return real(path);
  }
  MemoryFolder& folder = *MemoryFolder::Current();
  if (!folder.IsFolder(inside)) {
    errno = folder.Find(inside) != nullptr ? ENOTDIR : ENOENT;
    return nullptr;
  }
  auto* listing = new Listing;
  listing->names = {".", ".."};
  listing->folders = {true, true};
  for (std::string& name : folder.Names(inside)) {
    // IsFolder needs the path from the root, so "pc" listed in "modules" is asked for as
    // "modules/pc". This must come before the name is moved away.
    listing->folders.push_back(folder.IsFolder(inside.empty() ? name : inside + "/" + name));
    listing->names.push_back(std::move(name));
  }
  gListings.insert(listing);
  // The pointer is no real DIR; it may go only to the readdir and closedir defined here.
  return reinterpret_cast<DIR*>(listing);
}

extern "C" dirent* readdir(DIR* directory) {
  if (gListings.count(directory) == 0) {
    static auto real = Real<dirent* (*)(DIR*)>("readdir");
    return real(directory);
  }
  auto* listing = reinterpret_cast<Listing*>(directory);
  if (listing->next == listing->names.size()) return nullptr;
  const std::string& name = listing->names[listing->next];
  // The entry lives in the listing and is overwritten by the next call. Clearing it first leaves a
  // terminating zero after strncpy, which copies at most one byte less than the array holds.
  listing->entry = dirent{};
  listing->entry.d_ino = ino_t(listing->next + 1);
  listing->entry.d_type = listing->folders[listing->next] ? DT_DIR : DT_REG;
  std::strncpy(listing->entry.d_name, name.c_str(), sizeof listing->entry.d_name - 1);
  ++listing->next;
  return &listing->entry;
}

extern "C" int closedir(DIR* directory) {
  // Taking the pointer out of the set before freeing it matters: a later real DIR at the same
  // address must not be mistaken for a listing.
  if (gListings.erase(directory) == 0) {
    static auto real = Real<int (*)(DIR*)>("closedir");
    return real(directory);
  }
  delete reinterpret_cast<Listing*>(directory);
  return 0;
}
