// simhost run and sweep fed what a user feeds them by mistake: a second run
// into a folder in use, a device or the scenario as the jobs file, a bind
// mount of the host folder as the output, hostile sweep folders to collect,
// names with control characters, a plug-in that exits, the signals a
// terminal or a batch system sends. Around every case the user's decoy
// files are checksummed: none may change, nothing may be left half written,
// and each case runs under a time limit, a refusal in under a second.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/simhost/simhost_process.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Outcome;
using testing_support::Slurp;

// Every case's own limit: a hang fails it rather than the whole suite.
constexpr const char* kTimeLimit = " timeout -k 1 10";

std::string Pid() { return std::to_string(::getpid()); }

class NothingLost : public ::testing::Test, protected testing_support::SimhostRun {
 protected:
  void SetUp() override {
    addon_ = CopyOfAddon("addon");
    SessionIn("mine.toml", addon_);
    Write("notes.txt", "the user's notes\n");
    Write("outside/secret.json", "{\"the user's\": true}\n");
    // Named as simhost's partial files once were: the user's, not simhost's.
    Write("flight/.map.svg.part", "the user's drawing\n");
    Write("flight/.chart.svg.part/mine.txt", "the user's folder\n");
    ::mkfifo((Path() / "fifo").c_str(), 0644);
    fs::create_symlink(Path() / "notes.txt", Path() / "link-to-notes");
    // The devices a user pipes into parallel with. Made here where the test
    // may (as root, who could also replace the system's own), so that a simhost
    // that writes over them spoils only copies.
    const bool made = ::mknod((Path() / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 &&
                      ::mknod((Path() / "full").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
    null_ = made ? "null" : "/dev/null";
    full_ = made ? "full" : "/dev/full";
    fs::create_symlink(Path() / null_, Path() / "to-null");
    decoys_ = Decoys();
  }
  void TearDown() override {
    for (int fd : locks_) ::close(fd);
  }

  // The user's files, as they must stay.
  std::map<std::string, std::string> Decoys() const {
    std::map<std::string, std::string> all;
    for (const char* root : {"addon", "outside", "flight/.chart.svg.part"}) {
      for (const auto& [name, content] : testing_support::Fingerprint(Path() / root))
        all[root + ("/" + name)] = content;
    }
    for (const char* file : {"notes.txt", "mine.toml", "flight/.map.svg.part"}) all[file] = Slurp(Path() / file);
    for (const char* special : {"null", "full", "fifo", "to-null", "link-to-notes"}) {
      std::error_code error;
      all[special] = std::to_string(static_cast<int>(fs::symlink_status(Path() / special, error).type()));
    }
    return all;
  }
  // Partial files anywhere in the scratch folder but the user's decoys.
  std::vector<std::string> LeftPartials() const {
    std::vector<std::string> left;
    for (const std::string& name : testing_support::PartialFiles(Path())) {
      if (!name.starts_with("flight/.map.svg.part") && !name.starts_with("flight/.chart.svg.part"))
        left.push_back(name);
    }
    return left;
  }
  // Holds the folder's lock as another simhost would.
  void HoldLock(const std::string& folder) {
    fs::create_directories(Path() / folder);
    const int fd = ::open((Path() / folder / ".simhost.lock").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(fd, F_SETLK, &lock), 0);
    locks_.push_back(fd);
  }
  // A sweep of two short runs, flown once and copied for each case that spoils it.
  fs::path SweptCopy(const std::string& name) {
    if (!fs::exists(Path() / "swept")) {
      const Outcome o = Simhost("sweep mine.toml --seeds 2 -d 3 -q -o swept");
      EXPECT_LE(o.status, 1) << o.err;
    }
    fs::copy(Path() / "swept", Path() / name, fs::copy_options::recursive);
    return Path() / name;
  }

  fs::path addon_;
  std::string null_, full_;  // a null and a full device
  std::map<std::string, std::string> decoys_;
  std::vector<int> locks_;
};

struct Case {
  std::string what;
  std::function<void()> prepare;
  std::string arguments;  // simhost's, as a shell fragment
  int status;
  std::string message;      // searched for in standard error (ECMAScript)
  std::string prefix = "";  // before the time limit: an environment, a limit, a namespace
  std::string absent = "";  // made by nothing in the case
};

void Judge(const Case& c, const Outcome& o, double seconds, const std::map<std::string, std::string>& before,
           const std::map<std::string, std::string>& after, const std::vector<std::string>& partials) {
  EXPECT_EQ(o.status, c.status) << c.what << "\n" << o.err;
  EXPECT_TRUE(std::regex_search(o.err, std::regex(c.message))) << c.what << ": the message\n" << o.err;
  if (c.status == 2) {
    EXPECT_LT(seconds, 1.0) << c.what << ": a refusal took " << seconds << " s";
  }
  EXPECT_TRUE(before == after) << c.what << ": a decoy changed";
  EXPECT_TRUE(partials.empty()) << c.what << ": left " << (partials.empty() ? "" : partials[0]);
}

TEST_F(NothingLost, EveryMistakeIsRefusedOrSurvivedWithTheUsersFilesIntact) {
  const std::string null = null_, full = full_;
  fs::create_directory(Path() / "a-folder");
  // Whether this system lets a test bind-mount in a namespace of its own.
  const bool canMount = std::system("unshare -rm true 2>/dev/null") == 0;
  fs::create_directory(Path() / "view");
  const std::string jobsRefusal = "; simhost writes a jobs file only over one it wrote \\('-' for standard output\\)\n";
  const std::string collected = "(\n|^)run 001 \\(seed 1\\): 001/summary.json: ";
  const std::string leftOut = "; left out of the table\n";
  const auto spoil = [&](const std::string& name, const std::function<void(const fs::path&)>& how) {
    return [this, name, how] { how(SweptCopy(name) / "runs"); };
  };
  const auto deep = [](int levels) { return std::string(levels, '[') + std::string(levels, ']'); };
  const auto plan = [&](const std::string& name, const std::string& from, const std::string& to) {
    return [this, name, from, to] {
      const fs::path file = SweptCopy(name) / "sweep-plan.json";
      const std::string text = std::regex_replace(Slurp(file), std::regex(from), to);
      std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    };
  };
  std::string manyValues = "\"values\": [";
  for (int i = 0; i < 1000; ++i) manyValues += (i ? ",\"" : "\"") + std::to_string(i) + "\"";
  manyValues += "]";

  const std::vector<Case> cases = {
      // One flight a folder.
      {"a run into a folder another run holds", [&] { HoldLock("held"); }, "run mine.toml -d 3 -o held", 2,
       "^simhost: \\S*/held is in use by another simhost \\(process " + Pid() +
           "\\); wait for it to end or choose another output folder\n$"},
      {"a sweep into a folder another holds", [&] { HoldLock("held-sweep"); }, "sweep mine.toml -d 3 -o held-sweep", 2,
       "^simhost: \\S*/held-sweep is in use by another simhost \\(process " + Pid() + "\\)"},
      {"collecting a sweep another holds",
       [&] {
         SweptCopy("held-collect");
         HoldLock("held-collect");
       },
       "sweep --collect held-collect", 2, "^simhost: \\S*/held-collect is in use by another simhost"},
      // Nothing replaced that simhost did not make.
      {"the jobs file as a null device",
       {},
       "sweep mine.toml -o sj --jobs-file " + null,
       2,
       "^simhost: --jobs-file " + null + ": is a device" + jobsRefusal,
       "",
       "sj"},
      {"the jobs file as a full device",
       {},
       "sweep mine.toml -o sj --jobs-file " + full,
       2,
       "^simhost: --jobs-file " + full + ": is a device" + jobsRefusal,
       "",
       "sj"},
      {"the jobs file as a link to a device",
       {},
       "sweep mine.toml -o sj --jobs-file to-null",
       2,
       "^simhost: --jobs-file to-null: is a link" + jobsRefusal,
       "",
       "sj"},
      {"the jobs file as a FIFO",
       {},
       "sweep mine.toml -o sj --jobs-file fifo",
       2,
       "^simhost: --jobs-file fifo: is a FIFO" + jobsRefusal,
       "",
       "sj"},
      {"the jobs file as a link",
       {},
       "sweep mine.toml -o sj --jobs-file link-to-notes",
       2,
       "^simhost: --jobs-file link-to-notes: is a link" + jobsRefusal,
       "",
       "sj"},
      {"the jobs file as a folder",
       {},
       "sweep mine.toml -o sj --jobs-file a-folder",
       2,
       "^simhost: --jobs-file a-folder: is a folder" + jobsRefusal,
       "",
       "sj"},
      {"the jobs file as the scenario read",
       {},
       "sweep mine.toml -o sj --jobs-file ./mine.toml",
       2,
       "^simhost: --jobs-file ./mine.toml: is the scenario this sweep reads\n$",
       "",
       "sj"},
      {"the jobs file as a file of the user's",
       {},
       "sweep mine.toml -o sj --jobs-file notes.txt",
       2,
       "^simhost: --jobs-file notes.txt: is not a jobs file simhost wrote; move it away or choose another name\n$",
       "",
       "sj"},
      // Folders compared as the system sees them.
      {canMount ? "the host folder bind-mounted as the output" : "(no bind mount here: the plain host folder)",
       {},
       canMount ? "run mine.toml -d 3 -o view" : "run mine.toml -d 3 -o addon",
       2,
       "^simhost: the output folder \\S*/(view|addon) is the host folder; choose another output folder\n$",
       canMount ? "unshare -rm sh -c 'mount --bind addon view && exec \"$0\" \"$@\"'" : ""},
      {"collecting into a folder where the table is the user's",
       [&] {
         const fs::path folder = SweptCopy("user-table");
         const std::string marker = Slurp(folder / ".simhost");
         std::ofstream(folder / ".simhost", std::ios::trunc)
             << std::regex_replace(marker, std::regex("sweep.csv\n"), "");
         std::ofstream(folder / "sweep.csv", std::ios::trunc) << "the user's table\n";
       },
       "sweep --collect user-table -q", 2, "^simhost: \\S*/user-table/sweep.csv was not made by simhost"},
      // Bounded collection: the plan.
      {"a plan that is a FIFO",
       [&] {
         fs::create_directory(Path() / "fifo-plan");
         ::mkfifo((Path() / "fifo-plan" / "sweep-plan.json").c_str(), 0644);
       },
       "sweep --collect fifo-plan", 2,
       "^simhost: fifo-plan/sweep-plan.json: is a FIFO; is this a sweep's folder\\?\n$"},
      {"a plan of 2x10^7 seeds", plan("forged-seeds", "\"seeds\": 2", "\"seeds\": 20000000"),
       "sweep --collect forged-seeds", 2, "not a sweep's plan: seeds must be 1 to 10000, not 20000000\n$"},
      {"a plan of more seeds than a number holds",
       plan("wrapped-seeds", "\"seeds\": 2", "\"seeds\": 99999999999999999999"), "sweep --collect wrapped-seeds", 2,
       "^simhost: \\S*/sweep-plan.json: not a sweep's plan: "},
      {"a plan of two million runs",
       plan("forged-grid", "\"settings\": \\[\\]",
            "\"settings\": [{\"key\": \"a\", " + manyValues + "}, {\"key\": \"b\", " + manyValues + "}]"),
       "sweep --collect forged-grid", 2, "not a sweep's plan: more than 100000 runs in the grid\n$"},
      {"a plan nested deep", plan("deep-plan", "\"seeds\": 2", "\"seeds\": 2, \"x\": " + deep(50000)),
       "sweep --collect deep-plan", 2, "not a sweep's plan: nested deeper than 4 levels\n$"},
      // Bounded collection: a run's files; the row is left out, the table written.
      {"a summary nested 50,000 deep",
       spoil(
           "deep50k",
           [&](const fs::path& runs) { std::ofstream(runs / "001" / "summary.json", std::ios::trunc) << deep(50000); }),
       "sweep --collect deep50k -q", 1, collected + "nested deeper than 64 levels" + leftOut},
      {"a summary nested 20,000 deep",
       spoil("deep20k",
             [&](const fs::path& runs) {
               std::ofstream(runs / "001" / "summary.json", std::ios::trunc) << "{\"a\":" + deep(20000) + "}";
             }),
       "sweep --collect deep20k -q", 1, collected + "nested deeper than 64 levels" + leftOut},
      {"a summary that is a FIFO",
       spoil("fifo-summary",
             [&](const fs::path& runs) {
               fs::remove(runs / "001" / "summary.json");
               ::mkfifo((runs / "001" / "summary.json").c_str(), 0644);
             }),
       "sweep --collect fifo-summary -q", 1, collected + "is a FIFO" + leftOut},
      {"a status that is a FIFO",
       spoil("fifo-status",
             [&](const fs::path& runs) {
               fs::remove(runs / "001.status");
               ::mkfifo((runs / "001.status").c_str(), 0644);
             }),
       "sweep --collect fifo-status -q", 1, "run 001 \\(seed 1\\): 001.status: is a FIFO" + leftOut},
      {"a status that is no number",
       spoil("word-status",
             [&](const fs::path& runs) { std::ofstream(runs / "001.status", std::ios::trunc) << "7abc\n"; }),
       "sweep --collect word-status -q", 1, "run 001 \\(seed 1\\): 001.status: is no exit status" + leftOut},
      {"a summary of 17 MiB",
       spoil("huge-summary",
             [&](const fs::path& runs) {
               std::ofstream(runs / "001" / "summary.json", std::ios::trunc) << std::string(17 << 20, ' ');
             }),
       "sweep --collect huge-summary -q", 1, collected + "is larger than 16 MiB" + leftOut},
      {"a summary that leads out of the sweep",
       spoil("linked-summary",
             [&](const fs::path& runs) {
               fs::remove(runs / "001" / "summary.json");
               fs::create_symlink(Path() / "outside" / "secret.json", runs / "001" / "summary.json");
             }),
       "sweep --collect linked-summary -q", 1, collected + "leads out of the sweep's folder" + leftOut},
      // Strings checked where they become names.
      {"a NUL in a [files] path that promises a new file",
       [&] {
         SessionIn("nul.toml", addon_,
                   "\n[files]\n\"modules/pc/Thermara.txt\\u0000\" = { text = \"replaced\", new = true }\n");
       },
       "run nul.toml -d 3 -o nul-out", 2,
       "^simhost: bad scenario: nul.toml:[0-9]+: files.\"modules/pc/Thermara.txt\\\\u0000\": holds the control "
       "character U\\+0000; names and labels may not\n$",
       "", "nul-out"},
      // The smaller ones.
      {"a frame rate of NaN",
       {},
       "run mine.toml -r nan -o nan-out",
       2,
       "^simhost: --frame-rate: Value nan is not a finite number; see simhost run --help\n$",
       "",
       "nan-out"},
      {"a jitter of infinity",
       {},
       "run mine.toml -j inf -o nan-out",
       2,
       "^simhost: --jitter: Value inf is not a finite number; see simhost run --help\n$",
       "",
       "nan-out"},
      {"a key given twice", [&] { Write("twice.toml", "name = \"a\"\nname = \"b\"\n"); }, "run twice.toml -o twice-out",
       2, "^simhost: bad scenario: twice.toml:2:8: value \\(\"name\"\\) already exists \\(value defined twice\\)\n$",
       "", "twice-out"},
      {"a host-folder file beyond the file-size limit",
       [&] {
         fs::copy(addon_, Path() / "big-addon", fs::copy_options::recursive);
         Write("big-addon/big.bin", std::string(64 * 1024, 'b'));
         SessionIn("big.toml", Path() / "big-addon");
       },
       "run big.toml -d 3 -o big-out", 2, "^simhost: \\S*/big-out/host-folder/big.bin: File too large\n$",
       "trap '' XFSZ; ulimit -f 40;", "big-out/host-folder/big.bin"},
      // Every exit told.
      {"a plug-in that calls exit(0) in its DLLInit",
       [&] {
         Write("faulty.toml",
               "name = \"a faulty plug-in\"\nfolder = \"" + addon_.string() +
                   "\"\nplugins = [\"faulty\"]\n[user]\n"
                   "title = \"Glider\"\nsize = 0.2\nrest_height = 2\nx = 5998\ny = 6090\naltitude = 502\nheading = 0\n"
                   "[[instances]]\nkind = \"subs\"\ntype = \"flty\"\n");
       },
       "run faulty.toml -d 3 --plugins '" GLIDING_TEST_PLUGIN_DIR "' -o exited", 2,
       "^simhost: faulty.so called exit in DLLInit; the flight ended there, without its outputs\n$",
       "env FAULTY_PLUGIN_FAULT=exit", "exited/summary.json"},
      // Its tenth frame: the trace and the IGC log are open then.
      {"a plug-in that calls exit(0) in a frame",
       {},
       "run faulty.toml -d 3 --plugins '" GLIDING_TEST_PLUGIN_DIR "' -o exited",
       2,
       "^simhost: Faulty DLL called exit in DLLOnTimeSlice; the flight ended there, without its outputs\n$",
       "env FAULTY_PLUGIN_FAULT=exit-in-slice",
       "exited/trace.csv"},
      // A flight beside the user's partial-looking files keeps them.
      {"a flight into a folder holding the user's .map.svg.part and .chart.svg.part",
       {},
       "run mine.toml -q -d 3 -o flight",
       1,
       "^$"},
  };
  for (const Case& c : cases) {
    if (c.prepare) c.prepare();
    const auto start = std::chrono::steady_clock::now();
    const Outcome o = Simhost(c.arguments, c.prefix + kTimeLimit);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Judge(c, o, seconds, decoys_, Decoys(), LeftPartials());
    EXPECT_TRUE(c.absent.empty() || !fs::exists(Path() / c.absent)) << c.what << ": " << c.absent << " was made";
  }
  for (const char* file : {"map.svg", "chart.svg", "summary.json"}) {
    EXPECT_TRUE(fs::exists(Path() / "flight" / file)) << "the flight beside the user's files wrote no " << file;
  }
  EXPECT_EQ(Slurp(Path() / "user-table" / "sweep.csv"), "the user's table\n");
  // A collected table still has every run's row.
  const std::string csv = Slurp(Path() / "deep50k" / "sweep.csv");
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 3) << csv;
}

// The run identity each of a folder's files names.
std::vector<std::string> IdsIn(const fs::path& folder) {
  std::vector<std::string> ids;
  const std::pair<const char*, const char*> places[] = {
      {"summary.json", "\"run_id\": \""}, {"flight.igc", "LXSHRUNID:"}, {".simhost", "# run id "}};
  for (const auto& [file, prefix] : places) {
    const std::string text = Slurp(folder / file);
    const std::size_t at = text.find(prefix);
    ids.push_back(at == std::string::npos ? std::string("none in ") + file : text.substr(at + std::strlen(prefix), 16));
  }
  return ids;
}

// Started together into one folder: one flies, the other is refused at once,
// and the files left all come from the one that flew.
TEST_F(NothingLost, OfTwoRunsStartedIntoOneFolderOneFliesAndItsFilesAgree) {
  const std::string one = "'" SIMHOST_PATH "' run mine.toml -q --no-trace -o both";
  const std::string command = "cd '" + Path().string() + "' && { (" + one +
                              " -d 1h >a.out 2>a.err; echo $? >a.status) & (" + one +
                              " -d 50min >b.out 2>b.err; echo $? >b.status) & wait; }";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const int a = std::stoi(Slurp(Path() / "a.status")), b = std::stoi(Slurp(Path() / "b.status"));
  ASSERT_TRUE((a == 2) != (b == 2)) << "statuses " << a << " and " << b << "\n"
                                    << Slurp(Path() / "a.err") << Slurp(Path() / "b.err");
  const std::string refused = Slurp(Path() / (a == 2 ? "a.err" : "b.err"));
  EXPECT_NE(refused.find("both is in use by another simhost (process "), std::string::npos) << refused;
  const std::vector<std::string> ids = IdsIn(Path() / "both");
  EXPECT_EQ(ids[0], ids[1]) << "summary.json and flight.igc";
  EXPECT_EQ(ids[0], ids[2]) << "summary.json and the marker";
  const std::string flown = a == 2 ? "3000" : "3600";
  EXPECT_NE(Slurp(Path() / "both" / "summary.json").find("\"asked_s\": " + flown), std::string::npos);
  EXPECT_TRUE(LeftPartials().empty());
  EXPECT_TRUE(decoys_ == Decoys());
}

TEST_F(NothingLost, OfTwoSweepsStartedIntoOneFolderOneFliesAndEachRowIsItsRunsOwn) {
  const std::string one = "'" SIMHOST_PATH "' sweep mine.toml -q --seeds 2 -j 1 -d 1h -o both";
  const std::string command = "cd '" + Path().string() + "' && { (" + one +
                              " --set thermara.lift=0.1 >a.out 2>a.err; echo $? >a.status) & (" + one +
                              " --set thermara.lift=0.2 >b.out 2>b.err; echo $? >b.status) & wait; }";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const int a = std::stoi(Slurp(Path() / "a.status")), b = std::stoi(Slurp(Path() / "b.status"));
  ASSERT_TRUE((a == 2) != (b == 2)) << "statuses " << a << " and " << b << "\n"
                                    << Slurp(Path() / "a.err") << Slurp(Path() / "b.err");
  const std::string lift = a == 2 ? "0.2" : "0.1";
  for (const char* run : {"000", "001"}) {
    const fs::path folder = Path() / "both" / "runs" / run;
    const std::vector<std::string> ids = IdsIn(folder);
    EXPECT_EQ(ids[0], ids[1]) << run;
    EXPECT_EQ(ids[0], ids[2]) << run;
    EXPECT_NE(Slurp(folder / "summary.json").find("\"value\": \"" + lift + "\""), std::string::npos) << run;
  }
  const std::string csv = Slurp(Path() / "both" / "sweep.csv");
  EXPECT_TRUE(std::regex_search(csv, std::regex("\n000," + lift + ",0,[^\n]*\n001," + lift + ",1,"))) << csv;
}

// The processes flying a run into `folder`, found by their command lines.
int RunsFlyingInto(const fs::path& folder) {
  int found = 0;
  for (const fs::directory_entry& e : fs::directory_iterator("/proc")) {
    const std::string line = Slurp(e.path() / "cmdline");
    if (line.find(std::string("\0run\0", 5)) != std::string::npos && line.find(folder.string()) != std::string::npos) {
      ++found;
    }
  }
  return found;
}

// Each signal a terminal, a pipe or a batch system sends ends a flight as a
// Ctrl-C does: its outputs complete, nothing partial left, status 128 + the
// signal. A sweep's runs end with the sweep, even one killed outright.
// (timeout signals simhost alone: a second signal ends a run at once.)
TEST_F(NothingLost, EverySignalEndsAFlightWithItsOutputsWhole) {
  struct Signal {
    const char* name;
    int number;
  };
  for (const Signal s : {Signal{"HUP", SIGHUP}, Signal{"QUIT", SIGQUIT}}) {
    const std::string folder = std::string("by-") + s.name;
    const Outcome o = Simhost("run mine.toml -q -d 24h -o " + folder,
                              std::string("timeout -k 5 --foreground --preserve-status -s ") + s.name + " 0.5");
    EXPECT_EQ(o.status, 128 + s.number) << s.name << "\n" << o.err;
    EXPECT_NE(Slurp(Path() / folder / "summary.json").find("\"interrupted\": true"), std::string::npos) << s.name;
    for (const char* file : {"trace.csv", "flight.igc", "map.svg", "chart.svg", "summary.txt"})
      EXPECT_TRUE(fs::exists(Path() / folder / file)) << s.name << ": no " << file;
  }
  // Its reader gone: `simhost run | head -c 1`.
  const std::string piped = "cd '" + Path().string() +
                            "' && { timeout -k 5 10 '" SIMHOST_PATH
                            "' run mine.toml -d 24h -o piped 2>piped.err; echo $? >piped.status; } | head -c 1 "
                            ">/dev/null";
  ASSERT_EQ(std::system(piped.c_str()), 0);
  EXPECT_EQ(Slurp(Path() / "piped.status"), "141\n") << Slurp(Path() / "piped.err");
  EXPECT_TRUE(fs::exists(Path() / "piped" / "summary.json"));

  // A sweep killed outright: its runs stop with it, and --collect tells those
  // that were flying from those never started.
  const std::string killed = "cd '" + Path().string() +
                             "' && { '" SIMHOST_PATH
                             "' sweep mine.toml -q --seeds 4 -j 2 -d 24h -o killed & sleep 0.5; kill -9 $!; wait; }";
  std::system(killed.c_str());
  for (int i = 0; i < 50 && RunsFlyingInto(Path() / "killed") > 0; ++i) ::usleep(100'000);
  EXPECT_EQ(RunsFlyingInto(Path() / "killed"), 0) << "runs fly on without their sweep";
  const Outcome collected = Simhost("sweep --collect killed -q", kTimeLimit);
  EXPECT_EQ(collected.status, 1) << collected.err;
  EXPECT_TRUE(std::regex_search(collected.err, std::regex("run 000 \\(seed 0\\): stopped when the sweep ended, what it "
                                                          "flew written \\(no exit status\\); see \\S*/000.log\n")))
      << collected.err;
  EXPECT_TRUE(std::regex_search(collected.err, std::regex("run 003 \\(seed 3\\): not flown\n"))) << collected.err;
  EXPECT_TRUE(LeftPartials().empty()) << LeftPartials()[0];
  EXPECT_TRUE(decoys_ == Decoys());
}

}  // namespace
