// The swap script with the running copy and the new copy both crossing
// volumes: the Archicad folder on one file system, the suite's folders on
// another. Wrapped mv, cp and rm act at one moment of the swap each (a
// volume that fills, a file that cannot be removed, a name taken), and two
// helpers of two Archicads run at once. After each, Archicad finds one whole
// copy of the suite, and "last-swap.txt" tells which.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "UpdaterFixture.h"
#include "core/FileHash.h"
#include "core/TreeListing.h"
#include "seams/Spawn.h"

using namespace kxvtest;
namespace fs = std::filesystem;

namespace {

// The swap script's mv, cp, rm, sleep and ps, by the name they are called by.
// At the moment W_FAULT names they act once; otherwise they run the system's
// own. W_ADDONS, W_RETIRED, W_STAGED, W_OWN, W_OUTSIDE and W_OLD (the running
// copy's build text) say where things are; W_MARKS keeps what happened.
//
// With W_KILL set to n, the n-th of these calls kills the whole helper, as a
// power cut would: before the tool runs, or after it when W_AFTER is set.
// With W_MIDWAY as well, only copies across volumes count, and the n-th is
// killed half way: while it copies (W_MIDWAY=copying) or, the copy whole,
// while mv removes its source (removing). With W_STOPS set, the helper stops
// before each call until the test lets it go on.
constexpr const char* kWrapper = R"sh(#!/bin/sh
tool=${0##*/}
[ -n "$W_STOPS" ] && kill -STOP 0
for a; do src=$dst; dst=$a; done
if [ -n "$W_KILL" ]; then
  counts=1
  if [ -n "$W_MIDWAY" ]; then
    case $tool in
    mv | cp) [ "$(/usr/bin/stat -c %d "$src")" != "$(/usr/bin/stat -c %d "${dst%/*}")" ] || counts='' ;;
    *) counts='' ;;
    esac
  fi
  n=$(($(/bin/cat "$W_MARKS/calls" 2>/dev/null || echo 0) + ${counts:-0}))
  echo "$n" > "$W_MARKS/calls"
  if [ -n "$counts" ] && [ "$n" = "$W_KILL" ]; then
    case $W_MIDWAY in
    copying) /bin/cp -PR "$src" "$dst" && /bin/rm -rf "$dst/Contents/Resources" ;;
    removing) /bin/cp -PRp "$src" "$dst" && { [ "$tool" = cp ] || /bin/rm -rf "$src/Contents/Resources"; } ;;
    *) [ -n "$W_AFTER" ] && "/bin/$tool" "$@" ;;
    esac
    : > "$W_MARKS/killed"
    kill -KILL 0
  fi
fi
under () { case $1 in "$2"|"$2"/*) return 0 ;; esac; return 1; }
fault () { case " $W_FAULT " in *" $1 "*) mkdir "$W_MARKS/$1" 2>/dev/null ;; *) return 1 ;; esac; }
# A fault that acts every time.
always () { case " $W_FAULT " in *" $1 "*) mkdir -p "$W_MARKS/$1" ;; *) return 1 ;; esac; }
# What a full volume leaves: a copy without its resources, the source kept.
half () { /bin/cp -PR "$src" "$dst" && /bin/rm -rf "$dst/Contents/Resources"; exit 1; }
# A file that cannot be removed: the source left with its Info.plist.
stuck () {
  find "$1" -type f ! -path '*/Contents/Info.plist' -exec /bin/rm -f {} +
  find "$1" -depth -type d -exec rmdir {} + 2>/dev/null
  exit 1
}
# Two helpers at once (W_ME and W_OTHER, W_SYNC their meeting place): the first to
# take the staged copy waits until the other has checked it too, and crosses
# only once the other is done or waits for the lock; the second takes it
# when the first is about to cross.
seen () { for e; do [ -e "$W_SYNC/$W_OTHER.$e" ] && return 0; done; return 1; }
await () { until seen "$@"; do /bin/sleep 0.01; done; }
incoming=$W_ADDONS/.KESTRIX-Vantor.bundle.incoming
# Who holds the swap's lock (W_LOCK) at each move, a line a move.
[ -n "$W_LOCK" ] && case $tool in mv | cp) /bin/readlink "$W_LOCK" >> "$W_MARKS/holders.$W_ME" ;; esac
case $tool in
mv | cp)
  if under "$src" "$W_ADDONS" && under "$dst" "$W_RETIRED"; then
    fault out-half && half
    [ "$tool" = mv ] && fault out-stuck && /bin/cp -PRp "$src" "$dst" && stuck "$src"
  fi
  case $src in "$W_STAGED"*) case $dst in "$W_STAGED"*) ;; *)
    [ -n "$W_SYNC" ] && mkdir "$W_SYNC/$W_ME.crossing" 2>/dev/null && [ -e "$W_SYNC/$W_ME.first" ] && await done waiting
    fault in-half && half
    fault in-stuck && /bin/cp -PRp "$src" "$dst" && stuck "$src"
  esac ;; esac
  under "$src" "$W_RETIRED" && under "$dst" "$W_ADDONS" && fault back-half && half
  if [ "$dst" = "$W_OWN" ] && under "$src" "$incoming"; then
    # A start that does not judge the lock puts the old copy back in the
    # moment between the renames.
    [ "$src" = "$incoming/new" ] && fault put-back-in-window && /bin/mv "$incoming/old" "$W_OWN"
    fault take-own-folder && mkdir "$W_OWN"
    fault take-own-link && ln -s "$W_OUTSIDE" "$W_OWN"
    fault take-own-file && echo "not a suite" > "$W_OWN"
  fi
  under "$src" "$incoming" && [ "$dst" = "$W_STAGED.installing" ] && fault take-staged && mkdir "$W_STAGED"
  ;;
rm)
  for a; do
    if under "$a" "$incoming" && [ -e "$a" ] && always incoming-stuck; then echo "rm: $a: Operation not permitted" >&2; exit 1; fi
    # Of two waiters that both found the lock left over, the second to remove
    # it waits until the first has taken it afresh.
    if [ -n "$W_SYNC" ] && [ "$a" = "$W_LOCK" ] && ! mkdir "$W_SYNC/unlocked" 2>/dev/null; then
      until { [ -L "$W_LOCK" ] && [ "$(/bin/readlink "$W_LOCK")" != "$W_LEFT" ]; } || seen done; do /bin/sleep 0.01; done
    fi
    if under "$a" "$W_ADDONS" && [ -d "$a" ] && grep -rqs "build $W_OLD" "$a" && fault out-stuck; then stuck "$a"; fi
    if [ -n "$W_SYNC" ] && [ "$a" = "$W_STAGED.installing" ] && mkdir "$W_SYNC/$W_ME.took" 2>/dev/null; then
      if mkdir "$W_SYNC/first" 2>/dev/null; then : > "$W_SYNC/$W_ME.first"; await took waiting done; else await crossing waiting done; fi
    fi
  done
  /bin/rm "$@" || exit
  for a; do [ "$a" = "$incoming" ] && fault take-incoming && mkdir "$a"; done
  exit 0
  ;;
sleep)
  [ -n "$W_SYNC" ] && : > "$W_SYNC/$W_ME.waiting" && await done && exit 0
  # A lock's holder that lives for W_LIVES waits, then ends.
  if [ -n "$W_HOLDER" ] && [ "$1" = 1 ]; then
    echo x >> "$W_MARKS/waits"
    [ "$(/bin/cat "$W_MARKS/waits" | /usr/bin/wc -l)" -ge "$W_LIVES" ] && kill -KILL "$W_HOLDER"
    exit 0
  fi
  ;;
ps)
  # Two waiters judge the left lock's holder gone together.
  case " $* " in *" $W_LEFTPID "*) [ -n "$W_SYNC" ] && : > "$W_SYNC/$W_ME.judged" && await judged waiting done ;; esac
  ;;
esac
exec "/bin/$tool" "$@"
)sh";

// A copy as the build makes it, with a resource beside the executable and a
// link to it.
void MakeCopy(const std::string& path, const std::string& version)
{
    MakeSuite(path, version);
    WriteAt(path + "/Contents/Resources/strings.txt", "strings of " + version);
    fs::create_symlink("Resources/strings.txt", path + "/Contents/strings.txt");
}

// What a folder holds, a line per entry; a folder's place held by anything
// else says so.
std::string Tree(const std::string& path)
{
    if (fs::is_symlink(path) || !fs::is_directory(path))
        return "not a folder: " + path;
    std::vector<std::string> lines;
    for (const auto& entry : fs::recursive_directory_iterator(path)) {
        const std::string name = entry.path().lexically_relative(path).string();
        if (entry.is_symlink())
            lines.push_back("l " + name + " " + fs::read_symlink(entry.path()).string());
        else if (entry.is_directory())
            lines.push_back("d " + name);
        else
            lines.push_back("f " + name + " " + Core::Sha256File(entry.path().string()));
    }
    std::sort(lines.begin(), lines.end());
    std::string listing;
    for (const std::string& line : lines)
        listing += line + "\n";
    return listing;
}

// The names in a folder, links not followed.
std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// 1.3.0.0 runs from an Archicad on another volume than the home folder, and
// a Go Back to 1.2.0.0 is staged in it: neither copy can be renamed, and each
// session leaves the whole swap to its script, which the test runs.
class CrossingSwap {
public:
    CrossingSwap()
    {
        MakeCopy(refOld / "KESTRIX-Vantor.bundle", "1.3.0.0");
        MakeCopy(refNew / "KESTRIX-Vantor.bundle", "1.2.0.0");
        MakeCopy(world.ownBundle, "1.3.0.0");
        MakeCopy(world.staged, "1.2.0.0");
        WriteAt(world.updates + "/go-back.txt", "1.2.0.0\n");
        for (const char* tool : {"mv", "cp", "rm", "sleep", "ps"}) {
            WriteAt(wrap / tool, kWrapper);
            chmod((wrap / tool).c_str(), 0755);
        }
    }

    // A session whose quit writes the script and starts nothing; the script's
    // text, kept under `name`.
    std::string Quit(const std::string& name)
    {
        Seams::SetSpawnHook([](const std::vector<std::string>&, bool detached) -> std::optional<int> {
            return detached ? std::optional<int>(4242) : std::nullopt;
        });
        EXPECT_EQ(world.Session(nullptr), 0);
        Seams::SetSpawnHook({});
        EXPECT_TRUE(Logged("Updater: moving the running copy out failed (Invalid cross-device link); the helper "
                           "tries"));
        const std::string script = scripts / name;
        WriteFile(script, ReadFile(world.updates + "/swap-helper.sh"));
        return script;
    }

    // The script run with the wrapped tools; `more` adds to its environment.
    std::vector<std::string> Helper(const std::string& script, const std::string& fault,
                                    const std::vector<std::string>& more = {}) const
    {
        std::vector<std::string> argv = {"/usr/bin/env",
                                         "PATH=" + wrap.Path() + ":" + std::getenv("PATH"),
                                         "W_FAULT=" + fault,
                                         "W_ADDONS=" + world.addOns,
                                         "W_RETIRED=" + world.retired,
                                         "W_STAGED=" + world.staged,
                                         "W_OWN=" + world.ownBundle,
                                         "W_OUTSIDE=" + outside.Path(),
                                         "W_OLD=1.3.0.0",
                                         "W_MARKS=" + marks.Path()};
        argv.insert(argv.end(), more.begin(), more.end());
        argv.insert(argv.end(), {"/bin/sh", script});
        return argv;
    }

    bool Acted(const std::string& fault) const { return fs::is_directory(marks / fault); }

    // The two scripts run side by side, each told of the other through the
    // folder `meet` (where each leaves "N.done" when it ends); both must end
    // with 0.
    void TwoHelpers(const std::string (&scripts)[2], const TempDir& meet, const std::vector<std::string>& more = {})
    {
        std::vector<pid_t> helpers;
        for (int me = 1; me <= 2; ++me) {
            std::vector<std::string> argv = {"/bin/sh", "-c", "\"$@\"; s=$?; : > \"$0\"; exit $s",
                                             meet / (std::to_string(me) + ".done")};
            std::vector<std::string> env = {"W_SYNC=" + meet.Path(), "W_ME=" + std::to_string(me),
                                            "W_OTHER=" + std::to_string(3 - me)};
            env.insert(env.end(), more.begin(), more.end());
            for (const std::string& arg : Helper(scripts[me - 1], "", env))
                argv.push_back(arg);
            helpers.push_back(Seams::SpawnDetached(argv));
        }
        for (const pid_t helper : helpers) {
            int status = -1;
            ASSERT_EQ(waitpid(helper, &status, 0), helper);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
    }

    // The helper in a session of its own, as Archicad starts it, so that a
    // kill reaches all of it; its exit status, or -1 when it was killed.
    static int RunAlone(const std::vector<std::string>& argv)
    {
        const pid_t helper = Seams::SpawnDetached(argv);
        int status = 0;
        if (helper <= 0 || waitpid(helper, &status, 0) != helper)
            return -2;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Which copy is where Archicad loads the suite: "old", "new", or what is there.
    std::string AtOwn() const
    {
        const std::string tree = Tree(world.ownBundle);
        if (tree == Tree(refOld / "KESTRIX-Vantor.bundle"))
            return "old";
        if (tree == Tree(refNew / "KESTRIX-Vantor.bundle"))
            return "new";
        return tree;
    }

    // Whether the Retired folder holds the old copy whole.
    bool OldRetired() const
    {
        for (const std::string& folder : Names(world.retired))
            if (Tree(world.retired + "/" + folder + "/KESTRIX-Vantor.bundle") == Tree(refOld / "KESTRIX-Vantor.bundle"))
                return true;
        return false;
    }

    // The last swap's line, read by a start or not.
    std::string LastLine() const
    {
        const std::string line = ReadFile(world.updates + "/last-swap.txt");
        return line.empty() ? ReadFile(world.updates + "/last-swap.shown.txt") : line;
    }

    // After a swap that installed the new copy, or did not: one whole copy
    // where Archicad loads it, the other where it belongs, nothing half made.
    void ExpectOneWholeCopy(bool installed) const
    {
        EXPECT_EQ(Tree(world.ownBundle), Tree((installed ? refNew : refOld) / "KESTRIX-Vantor.bundle"));
        EXPECT_EQ(world.LoadableSuites(), 1);
        std::vector<std::string> retired;
        for (const std::string& folder : Names(world.retired))
            for (const std::string& name : Names(world.retired + "/" + folder)) {
                retired.push_back(folder + "/" + name);
                EXPECT_EQ(Tree(world.retired + "/" + folder + "/" + name), Tree(refOld / "KESTRIX-Vantor.bundle"));
            }
        EXPECT_EQ(retired.size(), installed ? 1u : 0u);
        if (installed) {
            EXPECT_FALSE(fs::exists(world.staged));
        } else {
            EXPECT_EQ(Tree(world.staged), Tree(refNew / "KESTRIX-Vantor.bundle"));
        }
        EXPECT_EQ(Names(outside.Path()), std::vector<std::string>{});
        std::vector<std::string> updates;
        for (const std::string& name : Names(world.updates))
            if (name != "KESTRIX-Vantor.bundle" && !name.ends_with(".txt") && !name.ends_with(".sh"))
                updates.push_back(name);
        EXPECT_EQ(updates, std::vector<std::string>{});
    }

    ScopedHome home;
    TempDir shm{"/dev/shm"};
    TempDir refOld;
    TempDir refNew;
    TempDir wrap;
    TempDir marks;
    TempDir outside;
    TempDir scripts;
    UpdaterWorld world{shm / "Archicad 30"};
};

TEST(UpdaterSwapFaults, AFaultAtAnyMomentLeavesOneWholeCopy)
{
    const std::string movedOut = "the running copy could not be moved out";
    const std::string movedIn = "the new copy could not be moved in";
    struct Case {
        const char* moments;  // the wrapper's, or "left-incoming", "odd-name"
        std::string reason;   // empty: installed
        // What may stay in the Add-Ons folder beside the suite: a file that
        // could not be removed.
        std::vector<std::string> leftIn;
    };
    const Case cases[] = {
        {"out-half", movedOut, {}},
        {"out-stuck", "", {".KESTRIX-Vantor.bundle.incoming"}},
        {"in-half", movedIn, {}},
        {"in-half back-half", movedIn, {}},
        {"in-stuck", "", {}},
        {"take-own-folder", movedIn, {}},
        {"take-own-link", movedIn, {}},
        // The old copy back at its name when the new one should go there: it
        // stays, and the line says no more than what failed.
        {"put-back-in-window", movedIn, {}},
        // The name of the work folder taken once a leftover there is gone:
        // the folder made meanwhile is not the helper's, and stays.
        {"take-incoming", movedOut, {".KESTRIX-Vantor.bundle.incoming"}},
        // An earlier swap stopped half way, its copy left under the hidden name.
        {"left-incoming", "", {}},
        // A name the proof cannot read (shasum writes it in another form).
        {"odd-name", movedIn, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moments);
        CrossingSwap swap;
        const std::string moments = c.moments;
        if (moments == "odd-name")
            for (const std::string& copy : {swap.world.staged, swap.refNew / "KESTRIX-Vantor.bundle"})
                WriteAt(copy + "/Contents/Resources/a\\b.txt", "a name");
        const std::string script = swap.Quit("swap.sh");
        if (moments == "left-incoming" || moments == "take-incoming")
            MakeSuite(swap.world.addOns + "/.KESTRIX-Vantor.bundle.incoming/Contents", "1.1.0.0");
        ASSERT_EQ(Seams::SpawnAndWait(swap.Helper(script, moments)), 0);
        // The first moment must come; a later one may find nothing to act on.
        const std::string first = moments.substr(0, moments.find(' '));
        EXPECT_TRUE(first == "left-incoming" || first == "odd-name" || swap.Acted(first)) << first << " never came";

        const std::string result = ReadFile(swap.world.updates + "/last-swap.txt");
        EXPECT_EQ(result.substr(0, 23), c.reason.empty() ? "helper|1.3.0.0|1.2.0.0|" : "failed|1.3.0.0|1.2.0.0|");
        EXPECT_TRUE(result.ends_with(c.reason + "\n")) << result;
        EXPECT_EQ(Logged("Helper: installed 1.2.0.0, 1.3.0.0 retired"), c.reason.empty());
        swap.ExpectOneWholeCopy(c.reason.empty());
        std::vector<std::string> expected = c.leftIn;
        expected.push_back("KESTRIX-Vantor.bundle");
        EXPECT_EQ(Names(swap.world.addOns), expected);
    }
}

// Two Archicads quit together and start two helpers, the first to take the
// staged copy held at that moment until the second has checked it too: one
// installs, the other finds it done.
TEST(UpdaterSwapFaults, TwoHelpersAtOnceInstallOnce)
{
    for (int run = 0; run < 6; ++run) {
        SCOPED_TRACE(run);
        CrossingSwap swap;
        const std::string scripts[] = {swap.Quit("1.sh"), swap.Quit("2.sh")};
        TempDir meet;
        swap.TwoHelpers(scripts, meet);
        EXPECT_TRUE(fs::exists(meet / "1.took") || fs::exists(meet / "2.took"));

        const std::string result = ReadFile(swap.world.updates + "/last-swap.txt");
        EXPECT_EQ(result.substr(0, 23), "helper|1.3.0.0|1.2.0.0|") << result;
        int installed = 0;
        for (const std::string& line : UpdaterLog())
            installed += line == "Helper: installed 1.2.0.0, 1.3.0.0 retired";
        EXPECT_EQ(installed, 1);
        swap.ExpectOneWholeCopy(true);
        EXPECT_EQ(Names(swap.world.addOns), std::vector<std::string>{"KESTRIX-Vantor.bundle"});
    }
}

// The helper killed at each of its steps in turn, before the step and just
// after it, as a power cut or a logout ends it, and killed half way through
// each copy across volumes. The next start of Archicad finds a whole suite
// to load (the start puts back an old copy a stopped swap left beside its
// place, and ends the journal of a swap whose name holds a folder again, so
// that a start after the suite was removed brings no old copy back), and the
// next helper takes over the lock the killed one left and ends with one
// whole copy where Archicad loads it and the other kept: a new copy that was
// on its way goes back to its staged place first. Without a start in
// between, the next helper puts the old copy back itself.
TEST(UpdaterSwapFaults, AHelperKilledAtAnyStepLeavesAWholeSuite)
{
    struct Kill {
        const char* how;  // "before", "after" the step, or a copy's W_MIDWAY
        bool startFirst;
    };
    const Kill kills[] = {{"before", true},  {"after", true},     {"before", false},
                          {"copying", true}, {"removing", false}, {"removing", true}};
    for (const Kill kill : kills) {
        const std::string how = kill.how;
        const bool midway = how != "before" && how != "after";
        int killed = 0;
        bool putBack = false;
        bool removedSuite = false;
        for (int step = 1;; ++step) {
            SCOPED_TRACE("killed " + how + " step " + std::to_string(step) +
                         (kill.startFirst ? ", then a start" : ", then the next helper"));
            CrossingSwap swap;
            const std::string script = swap.Quit("swap.sh");
            const std::string journal = swap.world.updates + "/swap-journal.txt";
            std::vector<std::string> more = {"W_KILL=" + std::to_string(step)};
            if (how == "after")
                more.push_back("W_AFTER=1");
            if (midway)
                more.push_back("W_MIDWAY=" + how);
            const int status = CrossingSwap::RunAlone(swap.Helper(script, "", more));
            if (!fs::exists(swap.marks / "killed")) {
                // The helper ended before this step: every step has been tried.
                EXPECT_EQ(status, 0);
                break;
            }
            ++killed;
            const bool empty = !fs::exists(swap.world.ownBundle);
            const bool journalled = fs::exists(journal);
            std::string atStart = "old";
            if (kill.startFirst) {
                EXPECT_EQ(swap.world.Session(nullptr, false), 0);
                atStart = swap.AtOwn();
                EXPECT_TRUE(atStart == "old" || atStart == "new") << atStart;
                EXPECT_EQ(swap.world.LoadableSuites(), 1);
                if (atStart == "new") {
                    EXPECT_TRUE(swap.OldRetired());
                }
                EXPECT_FALSE(fs::exists(journal));
                if (journalled) {
                    // The user removes the suite, and Archicad starts again.
                    removedSuite = true;
                    const std::string aside = swap.world.Path("aside");
                    fs::rename(swap.world.ownBundle, aside);
                    EXPECT_EQ(swap.world.Session(nullptr, false), 0);
                    EXPECT_FALSE(fs::exists(fs::symlink_status(swap.world.ownBundle)));
                    RemoveTree(swap.world.ownBundle);
                    fs::rename(aside, swap.world.ownBundle);
                }
            } else if (!empty) {
                atStart = swap.AtOwn();
            }

            ASSERT_EQ(CrossingSwap::RunAlone(swap.Helper(script, "")), 0);
            const std::string atEnd = swap.AtOwn();
            const std::string line = swap.LastLine();
            if (line.starts_with("helper|")) {
                EXPECT_EQ(atEnd, "new") << line;
            } else {
                EXPECT_EQ(atEnd, atStart) << line;
            }
            if (!kill.startFirst && empty) {
                putBack = true;
                EXPECT_TRUE(Logged("Helper: put back the running copy in " + swap.world.addOns));
            }
            if (atEnd == "new") {
                EXPECT_TRUE(swap.OldRetired());
            } else {
                // The new copy, wherever the kill left it, is staged again.
                EXPECT_EQ(Tree(swap.world.staged), Tree(swap.refNew / "KESTRIX-Vantor.bundle")) << line;
            }
            EXPECT_EQ(swap.world.LoadableSuites(), 1);
            EXPECT_EQ(Names(swap.world.addOns), std::vector<std::string>{"KESTRIX-Vantor.bundle"});
            for (const std::string& name : Names(swap.world.updates))
                EXPECT_TRUE(name == "KESTRIX-Vantor.bundle" || name.ends_with(".txt") || name.ends_with(".sh")) << name;
            EXPECT_FALSE(fs::exists(journal));
        }
        if (midway) {
            // The old copy's way out and the new copy's way in.
            EXPECT_EQ(killed, 2);
        } else {
            // The steps of a swap that crosses volumes both ways, one of them
            // between the renames.
            EXPECT_GT(killed, 10);
            EXPECT_EQ(removedSuite, kill.startFirst);
        }
        EXPECT_EQ(putBack, !kill.startFirst && !midway);
    }
}

// The helper stopped before each of its steps in turn while a second
// Archicad 30 sharing the Updates folder starts: inside the moment between
// the renames too, the start leaves the swap that holds the lock alone, and
// the swap ends installed.
TEST(UpdaterSwapFaults, AStartWhileTheHelperRunsLeavesItsSwapAlone)
{
    CrossingSwap swap;
    const std::string script = swap.Quit("swap.sh");
    const std::string journal = swap.world.updates + "/swap-journal.txt";
    const pid_t helper = Seams::SpawnDetached(swap.Helper(script, "", {"W_STOPS=1"}));
    ASSERT_GT(helper, 0);
    int stops = 0;
    int inWindow = 0;
    int status = -1;
    for (;;) {
        if (waitpid(helper, &status, WUNTRACED) != helper) {
            ADD_FAILURE() << "the helper was lost";
            kill(-helper, SIGKILL);
            break;
        }
        if (!WIFSTOPPED(status))
            break;
        ++stops;
        const bool own = fs::exists(fs::symlink_status(swap.world.ownBundle));
        const bool journalled = fs::exists(journal);
        EXPECT_EQ(swap.world.Session(nullptr, false), 0) << "stop " << stops;
        EXPECT_EQ(fs::exists(fs::symlink_status(swap.world.ownBundle)), own) << "stop " << stops;
        EXPECT_EQ(fs::exists(journal), journalled) << "stop " << stops;
        inWindow += journalled && !own;
        kill(-helper, SIGCONT);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_GT(stops, 10);
    EXPECT_GT(inWindow, 0);
    EXPECT_TRUE(Logged("Updater: a swap that may still run holds the lock; its journal is left to it"));
    EXPECT_EQ(swap.LastLine().substr(0, 23), "helper|1.3.0.0|1.2.0.0|");
    swap.ExpectOneWholeCopy(true);
    EXPECT_EQ(Names(swap.world.addOns), std::vector<std::string>{"KESTRIX-Vantor.bundle"});
}

// An entry of the old copy that cannot be removed: the swap that made the
// leftover says why, and the next swap sets it aside and goes on.
TEST(UpdaterSwapFaults, ALeftoverThatCannotBeRemovedStaysBesideTheNextSwap)
{
    CrossingSwap swap;
    const std::string work = swap.world.addOns + "/.KESTRIX-Vantor.bundle.incoming";
    ASSERT_EQ(Seams::SpawnAndWait(swap.Helper(swap.Quit("1.sh"), "incoming-stuck")), 0);
    EXPECT_EQ(swap.LastLine().substr(0, 23), "helper|1.3.0.0|1.2.0.0|");
    EXPECT_TRUE(
        Logged("Helper: could not remove .KESTRIX-Vantor.bundle.incoming (rm: " + work + ": Operation not permitted)"));
    EXPECT_EQ(swap.AtOwn(), "new");

    // A Go Back to the version just replaced, with the leftover in place.
    MakeCopy(swap.world.staged, "1.3.0.0");
    WriteAt(swap.world.updates + "/go-back.txt", "1.3.0.0\n");
    ASSERT_EQ(Seams::SpawnAndWait(swap.Helper(swap.Quit("2.sh"), "incoming-stuck")), 0);
    const std::string line = swap.LastLine();
    EXPECT_EQ(line.substr(0, 23), "helper|1.2.0.0|1.3.0.0|") << line;
    EXPECT_EQ(swap.AtOwn(), "old");
    EXPECT_EQ(swap.world.LoadableSuites(), 1);
    int asides = 0;
    for (const std::string& text : UpdaterLog())
        asides += text.starts_with("Helper: set it aside as .KESTRIX-Vantor.bundle.incoming.");
    EXPECT_EQ(asides, 1);
}

// A process of the test's that holds the swap's lock until it is killed,
// and is reaped the moment it ends, as its parent would.
class LockHolder {
public:
    LockHolder() : pid_(Seams::SpawnDetached({"/bin/sleep", "600"})), reaper_([this] { waitpid(pid_, nullptr, 0); }) { }
    ~LockHolder()
    {
        kill(pid_, SIGKILL);
        reaper_.join();
    }
    pid_t Pid() const { return pid_; }
    // Its start time as the lock writes it.
    std::string Started() const { return kxvtest::Started(pid_); }

private:
    pid_t pid_;
    std::thread reaper_;
};

// The lock a helper finds, as another helper left it an hour ago.
void LeaveLock(const std::string& lock, const std::string& holder)
{
    fs::create_symlink(holder, lock);
    const timeval hourAgo{time(nullptr) - 3600, 0};
    const timeval times[2] = {hourAgo, hourAgo};
    lutimes(lock.c_str(), times);
}

// The lock names its holder: however old, it is waited for while its holder
// lives, and taken at once when its holder is gone, or when its process id
// now belongs to another process.
TEST(UpdaterSwapFaults, TheLockIsLeftOverOnlyWhenItsHolderIsGone)
{
    pid_t gone = Seams::SpawnDetached({"/bin/true"});
    waitpid(gone, nullptr, 0);
    struct Case {
        const char* name;
        bool live;     // the holder is the test's living process
        bool started;  // with its own start time
        int waits;     // one-second waits before the helper took the lock
    };
    const Case cases[] = {
        {"a holder that lives three waits more", true, true, 3},
        {"a process id taken by another process", true, false, 0},
        {"a holder that is gone", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CrossingSwap swap;
        const std::string script = swap.Quit("swap.sh");
        LockHolder holder;
        const std::string lock = swap.world.updates + "/.swap-lock";
        const pid_t pid = c.live ? holder.Pid() : gone;
        LeaveLock(lock, std::to_string(pid) + " " + (c.started ? holder.Started() : "Thu Jan  1 00:00:00 1970"));
        ASSERT_EQ(CrossingSwap::RunAlone(
                      swap.Helper(script, "", {"W_HOLDER=" + std::to_string(holder.Pid()), "W_LIVES=3"})),
                  0);
        const std::string waits = ReadFile(swap.marks / "waits");
        EXPECT_EQ(std::count(waits.begin(), waits.end(), '\n'), c.waits);
        EXPECT_EQ(swap.LastLine().substr(0, 23), "helper|1.3.0.0|1.2.0.0|");
        swap.ExpectOneWholeCopy(true);
        EXPECT_FALSE(fs::exists(fs::symlink_status(lock)));
    }
}

// Two helpers find the lock of a helper that died, judge it left over at the
// same moment, and one removes it only once the other has taken it afresh:
// still each swap holds the lock alone from its first move to its last.
TEST(UpdaterSwapFaults, TwoWaitersOnALeftLockTakeItInTurn)
{
    pid_t gone = Seams::SpawnDetached({"/bin/true"});
    waitpid(gone, nullptr, 0);
    const std::string left = std::to_string(gone) + " Thu Jan  1 00:00:00 1970";
    CrossingSwap swap;
    const std::string scripts[] = {swap.Quit("1.sh"), swap.Quit("2.sh")};
    const std::string lock = swap.world.updates + "/.swap-lock";
    LeaveLock(lock, left);
    TempDir meet;
    swap.TwoHelpers(scripts, meet, {"W_LOCK=" + lock, "W_LEFT=" + left, "W_LEFTPID=" + std::to_string(gone)});
    EXPECT_TRUE(fs::exists(meet / "1.judged") && fs::exists(meet / "2.judged"));
    // The helper that comes second finds the swap done and moves nothing.
    std::vector<std::string> holders;
    for (const char* me : {"1", "2"}) {
        std::string text = ReadFile(swap.marks / (std::string("holders.") + me));
        std::vector<std::string> lines;
        for (std::size_t at = 0; (at = text.find('\n')) != std::string::npos; text.erase(0, at + 1))
            lines.push_back(text.substr(0, at));
        for (const std::string& line : lines)
            EXPECT_EQ(line, lines.front()) << "helper " << me << " lost its lock";
        if (!lines.empty())
            holders.push_back(lines.front());
    }
    ASSERT_FALSE(holders.empty());
    EXPECT_TRUE(holders.size() == 1 || holders[0] != holders[1]);
    EXPECT_NE(holders[0], left);
    int installed = 0;
    for (const std::string& line : UpdaterLog())
        installed += line == "Helper: installed 1.2.0.0, 1.3.0.0 retired";
    EXPECT_EQ(installed, 1);
    swap.ExpectOneWholeCopy(true);
}

// Two Archicad 30s share one Updates folder: when the other has installed
// the staged copy by its own renames meanwhile, this helper leaves that
// swap's line as it is.
TEST(UpdaterSwapFaults, AStagedCopyAnotherArchicadInstalledKeepsItsLine)
{
    CrossingSwap swap;
    const std::string script = swap.Quit("swap.sh");
    RemoveTree(swap.world.staged);
    const std::string line = "rename|1.3.0.0|1.2.0.0|2026-12-25 10:00:00\n";
    WriteAt(swap.world.updates + "/last-swap.txt", line);
    ASSERT_EQ(Seams::SpawnAndWait(swap.Helper(script, "")), 0);
    EXPECT_EQ(ReadFile(swap.world.updates + "/last-swap.txt"), line);
    EXPECT_TRUE(Logged("Helper: 1.2.0.0 is not staged any more: nothing swapped"));
    EXPECT_EQ(swap.AtOwn(), "old");
}

// The new copy cannot be moved in, and what was at the old copy's place or
// the staged copy's place is taken meanwhile: every copy that cannot go back
// stays whole where it lies, and the next helper leaves it there.
TEST(UpdaterSwapFaults, AnUndoThatCannotPutBackKeepsEveryCopy)
{
    {
        SCOPED_TRACE("the running copy's name taken by a file");
        CrossingSwap swap;
        const std::string script = swap.Quit("swap.sh");
        ASSERT_EQ(Seams::SpawnAndWait(swap.Helper(script, "take-own-file")), 0);
        EXPECT_TRUE(swap.Acted("take-own-file"));
        const std::string work = swap.world.addOns + "/.KESTRIX-Vantor.bundle.incoming";
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(run == 0 ? "the helper that undid" : "the next helper");
            EXPECT_TRUE(swap.LastLine().ends_with(run == 0 ? "|the new copy could not be moved in; the old copy could "
                                                             "not be put back\n"
                                                           : "|the running copy could not be moved out\n"))
                << swap.LastLine();
            EXPECT_TRUE(swap.OldRetired());
            EXPECT_EQ(Tree(work + "/old"), Tree(swap.refOld / "KESTRIX-Vantor.bundle"));
            EXPECT_EQ(Tree(swap.world.staged), Tree(swap.refNew / "KESTRIX-Vantor.bundle"));
            ASSERT_EQ(Seams::SpawnAndWait(swap.Helper(script, "")), 0);
        }
        // The file taken away, the next start puts the old copy back.
        fs::remove(swap.world.ownBundle);
        EXPECT_EQ(swap.world.Session(nullptr, false), 0);
        EXPECT_EQ(swap.AtOwn(), "old");
        EXPECT_TRUE(
            Logged("Updater: put back the running copy in " + swap.world.addOns + " left by a swap that stopped"));
    }
    {
        SCOPED_TRACE("the staged copy's name taken during the undo");
        CrossingSwap swap;
        ASSERT_EQ(Seams::SpawnAndWait(swap.Helper(swap.Quit("swap.sh"), "take-own-folder take-staged")), 0);
        EXPECT_TRUE(swap.Acted("take-staged"));
        EXPECT_TRUE(swap.LastLine().ends_with("|the new copy could not be moved in\n")) << swap.LastLine();
        EXPECT_EQ(swap.AtOwn(), "old");
        // The folder that took the name holds nothing of the swap's.
        EXPECT_EQ(Names(swap.world.staged), std::vector<std::string>{});
        EXPECT_FALSE(fs::exists(swap.world.staged + ".installing"));
        EXPECT_FALSE(swap.OldRetired());
    }
}

// A running copy that an older helper moved into the Retired folder and not
// back goes back by a copy: when its name is taken meanwhile, the copy in
// the Retired folder is still there.
TEST(UpdaterSwapFaults, ARunningCopyLeftInRetiredStaysWhenItCannotGoBack)
{
    CrossingSwap swap;
    const std::string script = swap.Quit("swap.sh");
    ASSERT_EQ(Seams::SpawnAndWait(swap.Helper(script, "")), 0);
    ASSERT_EQ(swap.AtOwn(), "new");
    RemoveTree(swap.world.ownBundle);
    MakeCopy(swap.world.staged, "1.2.0.0");
    ASSERT_EQ(Seams::SpawnAndWait(swap.Helper(script, "take-own-folder")), 1);
    EXPECT_TRUE(swap.Acted("take-own-folder"));
    EXPECT_TRUE(swap.LastLine().ends_with("|the old copy could not be put back\n")) << swap.LastLine();
    EXPECT_TRUE(Logged("Helper: FAILED to put back 1.3.0.0"));
    EXPECT_TRUE(swap.OldRetired());
    EXPECT_EQ(Names(swap.world.addOns), std::vector<std::string>{"KESTRIX-Vantor.bundle"});
}

// The old copy a stopped swap left beside its place goes back only whole:
// one changed since the journal named its tree stays where it lies, and the
// next start or helper says that it did not put it back.
TEST(UpdaterSwapFaults, AStoppedSwapsOldCopyGoesBackOnlyWhole)
{
    for (const bool start : {true, false}) {
        SCOPED_TRACE(start ? "the next start" : "the next helper");
        CrossingSwap swap;
        const std::string script = swap.Quit("swap.sh");
        const std::string old = swap.world.addOns + "/.KESTRIX-Vantor.bundle.incoming/old";
        std::vector<Core::TreeEntry> tree;
        ASSERT_TRUE(Core::DigestTree(swap.world.ownBundle, tree));
        WriteAt(swap.world.updates + "/swap-journal.txt",
                Core::TreeListingDigest(tree) + " " + swap.world.ownBundle + "\n");
        fs::create_directories(fs::path(old).parent_path());
        fs::rename(swap.world.ownBundle, old);
        WriteAt(old + "/Contents/Resources/half", "x");
        if (start) {
            EXPECT_EQ(swap.world.Session(nullptr, false), 0);
            EXPECT_TRUE(Logged("Updater: a swap that stopped left no suite in " + swap.world.addOns +
                               ", and no whole old copy to put back"));
        } else {
            CrossingSwap::RunAlone(swap.Helper(script, ""));
            EXPECT_TRUE(Logged("Helper: FAILED to put back the running copy in " + swap.world.addOns));
        }
        EXPECT_FALSE(fs::exists(swap.world.ownBundle));
        EXPECT_TRUE(fs::exists(old + "/Contents/Resources/half"));
    }
}

// The start and the helper put back the same journals: a running copy a
// journal names is a bundle, whatever its name, and nothing else.
TEST(UpdaterSwapFaults, TheStartAndTheHelperPutBackTheSameCopies)
{
    struct Case {
        const char* name;
        bool back;
    };
    const Case cases[] = {{"KESTRIX-Vantor.bundle", true}, {"KESTRIX-Vantor 2.bundle", true}, {"Plans", false}};
    for (const Case& c : cases)
        for (const bool start : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (start ? ", the next start" : ", the next helper"));
            CrossingSwap swap;
            const std::string script = swap.Quit("swap.sh");
            const std::string own = swap.world.addOns + "/" + c.name;
            const std::string old = swap.world.addOns + "/." + c.name + ".incoming/old";
            if (own != swap.world.ownBundle) {
                MakeCopy(old, "1.3.0.0");
            } else {
                fs::create_directories(fs::path(old).parent_path());
                fs::rename(own, old);
            }
            std::vector<Core::TreeEntry> tree;
            ASSERT_TRUE(Core::DigestTree(old, tree));
            WriteAt(swap.world.updates + "/swap-journal.txt", Core::TreeListingDigest(tree) + " " + own + "\n");
            if (start) {
                EXPECT_EQ(swap.world.Session(nullptr, false), 0);
            } else {
                CrossingSwap::RunAlone(swap.Helper(script, ""));
            }
            EXPECT_EQ(fs::exists(own), c.back);
            EXPECT_EQ(fs::exists(old), !c.back);
        }
}

// The start puts back a stopped swap's old copy only when no swap may still
// run: a lock whose holder is gone is left over; a living holder, or a lock
// it cannot read, keeps the put-back for that swap or the next helper.
TEST(UpdaterSwapFaults, TheStartLeavesAJournalToALockThatMayStillBeHeld)
{
    pid_t gone = Seams::SpawnDetached({"/bin/true"});
    waitpid(gone, nullptr, 0);
    LockHolder holder;
    struct Case {
        const char* name;
        std::string lock;  // the link's target; "folder" for a lock folder
        bool back;
    };
    const Case cases[] = {
        {"no lock", "", true},
        {"a holder that is gone", std::to_string(gone) + " Thu Jan  1 00:00:00 1970", true},
        {"a living holder", std::to_string(holder.Pid()) + " " + holder.Started(), false},
        {"a living holder's process id alone", std::to_string(holder.Pid()), false},
        {"a process id that does not read whole", std::to_string(gone) + "x Thu Jan  1 00:00:00 1970", false},
        {"no process id", "Thu Jan  1 00:00:00 1970", false},
        {"a lock folder", "folder", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CrossingSwap swap;
        const std::string old = swap.world.addOns + "/.KESTRIX-Vantor.bundle.incoming/old";
        std::vector<Core::TreeEntry> tree;
        ASSERT_TRUE(Core::DigestTree(swap.world.ownBundle, tree));
        WriteAt(swap.world.updates + "/swap-journal.txt",
                Core::TreeListingDigest(tree) + " " + swap.world.ownBundle + "\n");
        fs::create_directories(fs::path(old).parent_path());
        fs::rename(swap.world.ownBundle, old);
        const std::string lock = swap.world.updates + "/.swap-lock";
        if (c.lock == "folder")
            fs::create_directory(lock);
        else if (!c.lock.empty())
            fs::create_symlink(c.lock, lock);
        EXPECT_EQ(swap.world.Session(nullptr, false), 0);
        EXPECT_EQ(swap.AtOwn() == "old", c.back);
        EXPECT_EQ(fs::exists(swap.world.updates + "/swap-journal.txt"), !c.back);
        EXPECT_EQ(Logged("Updater: a swap that may still run holds the lock; its journal is left to it"), !c.back);
    }
}

// A new copy that a stopped swap left on its way in: a whole one goes back
// to its staged place when that is free, and is installed; one that cannot
// go back is removed, and the log says where it lay.
TEST(UpdaterSwapFaults, ANewCopyAStoppedSwapLeftGoesBackOrIsSaidRemoved)
{
    {
        SCOPED_TRACE("the staged place free, a half copy beside it");
        CrossingSwap swap;
        const std::string script = swap.Quit("swap.sh");
        const std::string work = swap.world.addOns + "/.KESTRIX-Vantor.bundle.incoming";
        fs::create_directories(work);
        ASSERT_EQ(Seams::SpawnAndWait({"/bin/cp", "-PRp", swap.world.staged, work + "/new"}), 0);
        fs::rename(swap.world.staged, swap.world.staged + ".installing");
        RemoveTree(swap.world.staged + ".installing/Contents/Resources");
        ASSERT_EQ(Seams::SpawnAndWait(swap.Helper(script, "")), 0);
        EXPECT_TRUE(Logged("Helper: put 1.2.0.0 back in its staged place"));
        EXPECT_EQ(swap.LastLine().substr(0, 23), "helper|1.3.0.0|1.2.0.0|");
        swap.ExpectOneWholeCopy(true);
    }
    {
        SCOPED_TRACE("the staged place taken");
        CrossingSwap swap;
        const std::string script = swap.Quit("swap.sh");
        const std::string work = swap.world.addOns + "/.KESTRIX-Vantor.bundle.incoming";
        fs::create_directories(work);
        for (const std::string& left : {work + "/new", swap.world.staged + ".installing"})
            ASSERT_EQ(Seams::SpawnAndWait({"/bin/cp", "-PRp", swap.world.staged, left}), 0);
        ASSERT_EQ(Seams::SpawnAndWait(swap.Helper(script, "")), 0);
        for (const std::string& left : {swap.world.staged + ".installing", work + "/new"})
            EXPECT_TRUE(Logged("Helper: removed the new copy a swap that stopped left at " + left)) << left;
        EXPECT_EQ(swap.LastLine().substr(0, 23), "helper|1.3.0.0|1.2.0.0|");
        swap.ExpectOneWholeCopy(true);
    }
}

}  // namespace
