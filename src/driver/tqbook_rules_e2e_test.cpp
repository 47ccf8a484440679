// tqbook's smaller rules through the real binary: the index's name beside its source,
// where standard output's working files go, words far longer than a block, words alike
// in their first 19 letters, a letter whose pairs fill many part files, the modes of what
// it makes, and a second run beside a live one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "testing/lines.h"
#include "testing/omit.h"
#include "testing/sandbox.h"

namespace tq {
namespace {

using testing::index_line;
using testing::run_tqbook;
using testing::Sandbox;

TEST(TqbookRulesE2E, TheIndexIsNamedForItsSource) {
  const std::pair<std::string, std::string> cases[] = {
      {"dd/.notes", "dd/.notes.tql"},         {"dir.v2/book", "dir.v2/book.tql"},
      {"a/b.c/d", "a/b.c/d.tql"},             {"notes.draft.txt", "notes.draft.tql"},
      {".profile.txt", ".profile.tql"},       {"x/y/LOG.TXT", "x/y/LOG.tql"},
  };
  std::vector<std::pair<std::string, std::string>> all(std::begin(cases), std::end(cases));
  // A drive's name before the first separator; under Wine it would be a real drive.
  if (!testing::testing_windows_binary()) all.emplace_back("C:/.notes", "C:/.notes.tql");
  for (const auto& [source, index] : all) {
    Sandbox box;
    testing::write_omit(box);
    box.write(source, "keeper");
    const auto r = run_tqbook(box, {source});
    EXPECT_EQ(r.status, 0) << source << ": " << r.err;
    std::set<std::string> want = {"TALQUILL.OMT", source, index};
    for (std::size_t slash = source.find('/'); slash != std::string::npos; slash = source.find('/', slash + 1)) {
      want.insert(source.substr(0, slash + 1));
    }
    std::set<std::string> got;
    for (const auto& [name, bytes] : box.files()) got.insert(name);
    EXPECT_EQ(got, want) << source;
    EXPECT_EQ(box.exists(index) ? box.read(index) : "(none)", index_line("KEEPER", 1)) << source;
  }
}

// The working directory's path, as the run's trace of mkdir names it.
std::string work_parent_traced(const Sandbox& box, const std::vector<std::string>& env) {
  testing::RunOptions opt;
  opt.env = env;
  opt.wrapper = {testing::find_program("strace"), "-f", "-o", box.path("trace"), "-e", "trace=mkdir"};
  run_tqbook(box, {"-o", "-", "book.txt"}, opt);
  const std::string trace = box.read("trace");
  box.remove("trace");
  const std::size_t at = trace.find("mkdir(\"");
  if (at == std::string::npos) return "(no mkdir)";
  const std::string path = trace.substr(at + 7, trace.find('"', at + 7) - at - 7);
  return path.substr(0, path.rfind('/') + 1);
}

TEST(TqbookRulesE2E, StandardOutputWorksInTmpdirNeverHere) {
  if (testing::testing_windows_binary()) GTEST_SKIP() << "the trace of a Windows program's calls is Wine's";
  if (testing::find_program("strace").empty()) GTEST_SKIP() << "strace is not installed";
  Sandbox box;
  testing::write_omit(box);
  box.write("book.txt", "keeper ledger");
  box.mkdir("tmp");
  EXPECT_EQ(work_parent_traced(box, {"TMPDIR=" + box.path("tmp")}), box.path("tmp") + "/");
  EXPECT_EQ(work_parent_traced(box, {"TMPDIR="}), "/tmp/");  // empty: as if unset
}

// A talquill run's index of the same text, for texts that one run can hold.
std::string talquill_index(const std::string& text) {
  Sandbox box;
  testing::write_omit(box);
  box.write("BOOK.TXT", text);
  const auto r = box.run({"BOOK.TXT"});
  EXPECT_EQ(r.status, 0) << r.out;
  return box.read("BOOK.tql");
}

TEST(TqbookRulesE2E, WordsOfManyBlocksOneAfterAnother) {
  // Words of 300 KB and more: block after block ends with no word's end in it, and each
  // such block must go back to the pool for the reading to go on.
  std::string text = "harbour\f";
  for (int w = 0; w < 6; ++w) {
    text += std::string(static_cast<std::size_t>(300'000 + w * 70'001), static_cast<char>('a' + w));
    text += w % 2 ? "'s keeper\f" : " lantern ";
  }
  text += std::string(2'000'000, 'z') + "ed";  // and the last word ends with the text
  const std::string want = talquill_index(text);
  for (const char* jobs : {"1", "2", "3"}) {
    Sandbox box;
    testing::write_omit(box);
    box.write("book.txt", text);
    testing::RunOptions opt;
    opt.kill_after = std::chrono::seconds(60);  // a hang is a failure, not a stuck suite
    const auto r = run_tqbook(box, {"-j", jobs, "book.txt"}, opt);
    EXPECT_FALSE(r.killed) << "-j " << jobs << " did not finish";
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(box.read("book.tql"), want) << "-j " << jobs;
  }
}

TEST(TqbookRulesE2E, WordsAlikeInTheirFirst19LettersStayApart) {
  const std::string a = "counterrevolutionara", b = "counterrevolutionarb";  // 20 letters each
  // Many pages of other words between them, so that their pairs meet only in the merge
  // of different workers' parts.
  std::string text = a + " " + b + "s\f";
  for (int page = 2; page <= 3000; ++page) {
    for (int j = 0; j < 40; ++j) {
      text += "w";
      text += static_cast<char>('a' + j % 26);
      text += "rd ";
    }
    if (page % 1000 == 1) text += b + " " + a;
    text += '\f';
  }
  Sandbox box;
  testing::write_omit(box);
  box.write("book.txt", text);
  const auto r = run_tqbook(box, {"-j", "4", "book.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string index = box.read("book.tql");
  EXPECT_NE(index.find(index_line("COUNTERREVOLUTIONARA", 1, ",1001,2001")), std::string::npos);
  EXPECT_NE(index.find(index_line("COUNTERREVOLUTIONARB", 1, ",1001,2001")), std::string::npos);
}

// More than a million pairs of one letter with one worker: more part files than the
// merge takes at once, each with a stretch of that letter.
TEST(TqbookRulesE2E, ALetterInMorePartsThanTheMergeTakesAtOnce) {
  std::string text;
  std::string want;
  constexpr int pages = 1200, per_page = 1100;
  std::map<std::string, int> first_page;
  int n = 0;
  for (int page = 1; page <= pages; ++page) {
    for (int j = 0; j < per_page; ++j, ++n) {
      std::string word = "Q";
      for (int k = 0, v = n; k < 5; ++k, v /= 26) word += static_cast<char>('A' + v % 26);
      text += word;
      text += j % 12 == 11 ? '\n' : ' ';
      first_page.emplace(word, page);
    }
    text += '\f';
  }
  for (const auto& [word, page] : first_page) want += index_line(word, page);
  Sandbox box;
  box.write("omit.txt", "LANTERN\n");
  box.write("book.txt", text);
  const auto r = run_tqbook(box, {"-j", "1", "--omit", "omit.txt", "book.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(box.read("book.tql") == want) << "pages lost or wrong among " << first_page.size() << " words";
}

mode_t mode_of(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(TqbookRulesE2E, ModesOfTheWorkingDirectoryAndTheIndex) {
  if (testing::testing_windows_binary()) GTEST_SKIP() << "POSIX modes";
  if (testing::find_program("strace").empty()) GTEST_SKIP() << "strace is not installed";
  Sandbox box;
  testing::write_omit(box);
  box.write("book.txt", "keeper ledger");
  // Killed as it puts the new index in place: its working directory is left as it was.
  testing::RunOptions opt;
  opt.wrapper = {testing::find_program("strace"), "-f", "-o", "/dev/null", "-e", "trace=rename",
                 "-e", "inject=rename:signal=SIGKILL"};
  const mode_t old_mask = ::umask(022);
  const auto killed = run_tqbook(box, {"book.txt"}, opt);
  EXPECT_TRUE(killed.killed);
  std::string work;
  for (const auto& [name, bytes] : box.files()) {
    if (name.starts_with(".tqbook-") && name.ends_with("/")) work = name;
  }
  ASSERT_FALSE(work.empty()) << "no working directory left by the killed run";
  EXPECT_EQ(mode_of(box.path(work)), 0700u);
  const auto r = run_tqbook(box, {"book.txt"});
  ::umask(old_mask);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(mode_of(box.path("book.tql")), 0644u);  // as any file the user makes
  EXPECT_FALSE(box.exists(work)) << "the killed run's leftover is the next run's to remove";
}

// A rerun's index takes the old one's mode, and its group where the user may give it
// that group; where not, the group loses its access rather than another group gaining it.
TEST(TqbookRulesE2E, ARerunKeepsTheOldIndexsModeAndGroup) {
  if (testing::testing_windows_binary()) GTEST_SKIP() << "POSIX modes";
  struct Case {
    const char* what;
    mode_t mode;
    std::optional<gid_t> group;     // given to the old index (as root)
    std::optional<unsigned> user;   // the run's, owner of the directory and the index
    mode_t want_mode;
    std::optional<gid_t> want_group;
  };
  const bool root = ::geteuid() == 0;
  const Case cases[] = {
      {"private", 0600, std::nullopt, std::nullopt, 0600, std::nullopt},
      {"read by all", 0644, std::nullopt, std::nullopt, 0644, std::nullopt},
      {"its group's", 0640, 65533, std::nullopt, 0640, 65533},
      {"a group the user is not in", 0660, 65533, 65534, 0600, 65534},
  };
  for (const Case& c : cases) {
    if ((c.group || c.user) && !root) {
      std::cout << "[  SKIPPED ] " << c.what << ": groups of others are root's to give\n";
      continue;
    }
    Sandbox box;
    testing::write_omit(box);
    box.write("w/book.txt", "keeper ledger");
    box.write("w/book.tql", "an old index\r\n");
    testing::RunOptions opt;
    if (c.user) {
      ::chmod(box.root().c_str(), 0755);
      ASSERT_EQ(::chown(box.path("w").c_str(), *c.user, *c.user), 0);
      ASSERT_EQ(::chown(box.path("w/book.tql").c_str(), *c.user, *c.user), 0);
      opt.uid = c.user;
    }
    if (c.group) {
      ASSERT_EQ(::chown(box.path("w/book.tql").c_str(), static_cast<uid_t>(-1), *c.group), 0);
    }
    ASSERT_EQ(::chmod(box.path("w/book.tql").c_str(), c.mode), 0);
    const auto r = run_tqbook(box, {"--omit=TALQUILL.OMT", "w/book.txt"}, opt);
    EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
    EXPECT_EQ(box.read("w/book.tql"), index_line("KEEPER", 1) + index_line("LEDGER", 1)) << c.what;
    EXPECT_EQ(mode_of(box.path("w/book.tql")), c.want_mode) << c.what;
    struct stat st {};
    ASSERT_EQ(::stat(box.path("w/book.tql").c_str(), &st), 0);
    if (c.want_group) {
      EXPECT_EQ(st.st_gid, *c.want_group) << c.what;
    }
  }
}

TEST(TqbookRulesE2E, ASecondRunBesideALiveOneLeavesItAlone) {
  if (testing::testing_windows_binary()) GTEST_SKIP() << "a POSIX named pipe";
  Sandbox box;
  testing::write_omit(box);
  box.write("other.txt", "ledger");
  ASSERT_EQ(::mkfifo(box.path("first.txt").c_str(), 0600), 0);
  // The first run waits on the pipe with its working directory made; the second runs to
  // its end meanwhile; then the first gets its text.
  int pipe_end = -1;
  bool second_done = false;
  testing::RunResult second;
  testing::RunOptions opt;
  opt.kill_after = std::chrono::minutes(2);
  opt.while_running = [&](int) {
    if (pipe_end < 0) pipe_end = ::open(box.path("first.txt").c_str(), O_WRONLY | O_NONBLOCK);
    if (pipe_end < 0 || second_done) return;
    for (const auto& [name, bytes] : box.files()) {
      if (!name.starts_with(".tqbook-")) continue;
      second = run_tqbook(box, {"-o", "second.tql", "other.txt"});
      second_done = true;
      const std::string text = "keeper harbour";
      EXPECT_EQ(::write(pipe_end, text.data(), text.size()), static_cast<ssize_t>(text.size()));
      ::close(pipe_end);
      return;
    }
  };
  const auto first = run_tqbook(box, {"-o", "first.tql", "first.txt"}, opt);
  EXPECT_TRUE(second_done) << "the first run's working directory was never seen";
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(box.read("second.tql"), index_line("LEDGER", 1));
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(box.read("first.tql"), index_line("HARBOUR", 1) + index_line("KEEPER", 1));
  for (const auto& [name, bytes] : box.files()) EXPECT_FALSE(name.starts_with(".tqbook-")) << name;
}

}  // namespace
}  // namespace tq
