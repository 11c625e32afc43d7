// Tests of the shared failure type, block reader and checked output file.
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/block_reader.hpp"
#include "common/counter_fields.hpp"
#include "common/excerpt.hpp"
#include "common/failure.hpp"
#include "common/output_file.hpp"
#include "common/run_threads.hpp"
#include "common/same_file.hpp"
#include "common/set_sink.hpp"
#include "common/stop_signals.hpp"
#include "common/zeroed_array.hpp"
#include "testing/test_support.hpp"

namespace {

using test_support::temp_path;
using test_support::write_file;

TEST(Failure, FormsCarryExactTextAndStatus) {
  try {
    common::fail(1, "Edge %d has bad vertex %d\n", 3, -2);
    FAIL();
  } catch (const common::Failure& f) {
    EXPECT_EQ(f.message(), "Edge 3 has bad vertex -2\n");
    EXPECT_EQ(f.status(), 1);
  }
  try {
    common::fail_system(255, "malloc", ENOMEM);
    FAIL();
  } catch (const common::Failure& f) {
    EXPECT_EQ(f.message(), "malloc: Cannot allocate memory\n");
    EXPECT_EQ(f.status(), 255);
  }
}

// Front ends tell an allocation failure from the others by its type, never by its words.
TEST(Failure, AllocationFailuresAreOutOfMemoryByType) {
  EXPECT_THROW(common::fail_system(1, "Error allocating", ENOMEM), common::OutOfMemory);
  EXPECT_THROW(common::fail_allocation(1, "Unable to allocate %d\n", 3), common::OutOfMemory);
  try {
    common::fail_allocation(2, "Unable to allocate edge_list of size %d\n", 7);
  } catch (const common::Failure& f) {
    EXPECT_EQ(f.message(), "Unable to allocate edge_list of size 7\n");
    EXPECT_EQ(f.status(), 2);
  }
  // A message that speaks of memory is no allocation failure for that.
  for (const auto& raise : {+[] { common::fail_system(1, "Error opening memory.txt", ENOENT); },
                            +[] { common::fail(1, "Out of memory\n"); }}) {
    try {
      raise();
    } catch (const common::OutOfMemory&) {
      ADD_FAILURE() << "an OutOfMemory";
    } catch (const common::Failure&) {
    }
  }
}

// A sink made from a function and its context, from an object or lambda it refers to (not a
// copy: what the call changes is seen by the caller), and a result handed back.
TEST(SetSink, CallsTheObjectItRefersTo) {
  EXPECT_FALSE(common::SetSink{});
  std::vector<std::int32_t> seen;
  const common::SetSink by_function(
      [](void* context, std::span<const std::int32_t> members) {
        static_cast<std::vector<std::int32_t>*>(context)->push_back(members.front());
      },
      &seen);
  const std::vector<std::int32_t> set{4, 1, 7};
  by_function(set);
  std::size_t sizes = 0;
  const auto add_size = [&sizes](std::span<const std::int32_t> members) {
    sizes += members.size();
  };
  const common::SetSink by_lambda(add_size);
  const common::SetSink copy = by_lambda;
  by_lambda(set);
  copy(std::span<const std::int32_t>(set).first(1));
  EXPECT_EQ(seen, std::vector<std::int32_t>{4});
  EXPECT_EQ(sizes, 4U);
  struct Counter {
    int calls = 0;
    bool operator()(int limit) { return ++calls < limit; }
  } counter;
  const common::CallRef<bool(int)> below(counter);
  EXPECT_TRUE(below(2));
  EXPECT_FALSE(below(2));
  EXPECT_EQ(counter.calls, 2);
}

TEST(ScanNumber, TokensAndStatuses) {
  struct Case {
    std::string text;
    common::ScanStatus status;
    int value;
  };
  const Case cases[] = {
      {"  42 ", common::ScanStatus::ok, 42},   {"\t\n-7\n", common::ScanStatus::ok, -7},
      {"+5", common::ScanStatus::ok, 5},       {"   \n", common::ScanStatus::end, 0},
      {"", common::ScanStatus::end, 0},        {"12x", common::ScanStatus::invalid, 0},
      {"x", common::ScanStatus::invalid, 0},   {"-", common::ScanStatus::invalid, 0},
      {"+-1", common::ScanStatus::invalid, 0}, {"2147483648", common::ScanStatus::out_of_range, 0},
  };
  for (const Case& c : cases) {
    common::BlockReader in;
    ASSERT_TRUE(in.open(write_file("scan", c.text)));
    int value = 0;
    EXPECT_EQ(common::scan_number(in, value), c.status) << "text: '" << c.text << "'";
    EXPECT_EQ(value, c.value) << "text: '" << c.text << "'";
  }
}

TEST(ScanNumber, UnsignedRefusesMinus) {
  common::BlockReader in;
  ASSERT_TRUE(in.open(write_file("unsigned", "-1 4294967295 4294967296")));
  unsigned value = 9;
  EXPECT_EQ(common::scan_number(in, value), common::ScanStatus::invalid);
  in.consume(common::token_length(in));
  EXPECT_EQ(common::scan_number(in, value), common::ScanStatus::ok);
  EXPECT_EQ(value, 4294967295U);
  EXPECT_EQ(common::scan_number(in, value), common::ScanStatus::out_of_range);
}

TEST(ScanNumber, NumbersAcrossBlockBoundariesAndLongTokens) {
  // Numbers of varying width so that tokens straddle every block boundary, then one token
  // longer than a block.
  std::string text;
  long long sum = 0;
  int count = 0;
  for (int i = 0; text.size() < 3 * common::BlockReader::block_size; ++i) {
    text += std::to_string((i % 100003) * 7919 % 100003);
    text += (i % 3 == 0) ? "\n" : " ";
    sum += (i % 100003) * 7919 % 100003;
    ++count;
  }
  text += std::string(common::BlockReader::block_size + 10, '1');
  common::BlockReader in;
  ASSERT_TRUE(in.open(write_file("blocks", text)));
  long long got = 0;
  for (int i = 0; i < count; ++i) {
    int value = 0;
    ASSERT_EQ(common::scan_number(in, value), common::ScanStatus::ok) << "number " << i;
    got += value;
  }
  EXPECT_EQ(got, sum);
  ASSERT_TRUE(common::skip_space(in));
  EXPECT_EQ(common::token_length(in), common::BlockReader::block_size + 10);
  in.rewind();
  int first = -1;
  EXPECT_EQ(common::scan_number(in, first), common::ScanStatus::ok);
  EXPECT_EQ(first, 0);
}

TEST(OutputFile, WritesNumbersAndText) {
  const std::string path = temp_path("out");
  {
    common::OutputFile out;
    ASSERT_TRUE(out.open(path));
    out.write_number(-12);
    out.put(' ');
    out.write_number(std::int64_t{1} << 40);
    out.write("\n");
    out.write(std::string(common::OutputFile::buffer_size * 2, 'a'));
    out.close();
  }
  std::ifstream in(path, std::ios::binary);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "-12 1099511627776");
  std::getline(in, line);
  EXPECT_EQ(line.size(), common::OutputFile::buffer_size * 2);
}

TEST(OutputFile, FailedWriteIsAFailure) {
  common::OutputFile out;
  ASSERT_TRUE(out.open("/dev/full"));
  out.write("lost\n");
  try {
    out.close();
    FAIL() << "a write to a full device must fail";
  } catch (const common::Failure& f) {
    EXPECT_EQ(f.message(), "Error writing \"/dev/full\": No space left on device\n");
    EXPECT_EQ(f.status(), 1);
  }
}

TEST(OutputFile, UnopenablePathReportsErrno) {
  common::OutputFile out;
  EXPECT_FALSE(out.open("/nonexistent-dir/x"));
  EXPECT_EQ(errno, ENOENT);
}

}  // namespace

namespace {

TEST(ZeroedArray, ZeroFilledMovableAndEmptyAllowed) {
  common::ZeroedArray<std::uint64_t> words;
  ASSERT_TRUE(words.allocate(1 << 20));
  for (std::size_t i = 0; i < words.size(); i += 4096) {
    ASSERT_EQ(words[i], 0U) << "word " << i;
  }
  words[5] = 7;
  common::ZeroedArray<std::uint64_t> moved = std::move(words);
  EXPECT_EQ(moved[5], 7U);
  EXPECT_EQ(words.size(), 0U);  // NOLINT(bugprone-use-after-move,clang-analyzer-cplusplus.Move)
  ASSERT_TRUE(moved.allocate(0));
  EXPECT_EQ(moved.size(), 0U);
}

TEST(ZeroedArray, ImpossibleSizeFailsWithEnomem) {
  common::ZeroedArray<std::uint64_t> words;
  EXPECT_FALSE(words.allocate(static_cast<std::size_t>(-1) / 4));
  EXPECT_EQ(errno, ENOMEM);
  EXPECT_FALSE(words.allocate(std::size_t{1} << 60));
  EXPECT_EQ(errno, ENOMEM);
  EXPECT_GT(common::physical_memory_bytes(), 0U);
}

}  // namespace

namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::temp_path;
using test_support::write_file;

TEST(Excerpt, ShortEscapedAndCut) {
  struct Case {
    std::string bytes;
    std::string shown;
  };
  const Case cases[] = {
      {"12x", "12x"},
      {"a\x1b[31mb", "a\\x1b[31mb"},
      {std::string("\0\n\r\x7f\xff", 5), R"(\x00\x0a\x0d\x7f\xff)"},
      {"back\\slash", "back\\\\slash"},
      {std::string(40, '7'), std::string(40, '7')},
      {std::string(41, '7'), std::string(40, '7') + "..."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(common::excerpt(c.bytes), c.shown) << "bytes: " << c.shown;
  }
}

// A token far longer than any number is refused after a bounded look at it: the reader's buffer
// stays at one block plus the longest number, and the message shows only its start.
TEST(ScanNumber, HugeTokenIsRefusedWithoutBufferingIt) {
  const std::size_t huge = 8 * common::BlockReader::block_size;
  for (const char filler : {'5', 'x'}) {
    const std::string path = write_file("huge", std::string(huge, filler) + " 7");
    common::BlockReader in;
    ASSERT_TRUE(in.open(path));
    int value = 0;
    EXPECT_EQ(common::scan_number(in, value),
              filler == '5' ? common::ScanStatus::out_of_range : common::ScanStatus::invalid);
    EXPECT_LE(in.window().size(), 2 * common::BlockReader::block_size) << "filler " << filler;
    EXPECT_EQ(common::shown_token(in), std::string(40, filler) + "...");
    common::skip_token(in);
    EXPECT_LE(in.window().size(), 2 * common::BlockReader::block_size) << "filler " << filler;
    EXPECT_EQ(common::scan_number(in, value), common::ScanStatus::ok);
    EXPECT_EQ(value, 7);
    fs::remove(path);
  }
  // Leading zeros up to the limit still make a number; "99999999999x" is no number at all.
  common::BlockReader in;
  ASSERT_TRUE(in.open(write_file("zeros", std::string(200, '0') + "42 99999999999x")));
  int value = 0;
  EXPECT_EQ(common::scan_number(in, value), common::ScanStatus::ok);
  EXPECT_EQ(value, 42);
  EXPECT_EQ(common::scan_number(in, value), common::ScanStatus::invalid);
}

TEST(SameFile, LinksAndSpellingsOfOnePathAreOneFile) {
  const std::string file = write_file("file", "data\n");
  const std::string other = write_file("other", "data\n");
  const std::string symlink = temp_path("symlink");
  const std::string hardlink = temp_path("hardlink");
  fs::remove(symlink);
  fs::remove(hardlink);
  fs::create_symlink(file, symlink);
  fs::create_hard_link(file, hardlink);
  const std::string missing = temp_path("missing");
  const std::string missing_again =
      (fs::path(missing).parent_path() / "." / fs::path(missing).filename()).string();
  EXPECT_TRUE(common::same_file(file, file));
  EXPECT_TRUE(common::same_file(file, symlink));
  EXPECT_TRUE(common::same_file(hardlink, file));
  EXPECT_TRUE(common::same_file(missing, missing_again));
  EXPECT_FALSE(common::same_file(file, other));
  EXPECT_FALSE(common::same_file(file, missing));
  EXPECT_FALSE(common::same_file(missing, temp_path("missing-too")));
  try {
    common::refuse_same_file(symlink, "Output file", file, "the graph file");
    FAIL() << "an output that is the input must be refused";
  } catch (const common::Failure& f) {
    EXPECT_EQ(f.message(), "Output file \"" + symlink + "\" is the same file as the graph file \"" +
                               file + "\"\n");
    EXPECT_EQ(f.status(), 1);
  }
  // Writing to a device destroys no file.
  EXPECT_NO_THROW(common::refuse_same_file("/dev/null", "Output file", "/dev/null", "the input"));
  EXPECT_EQ(read_file(file), "data\n");
}

// Runs body in a child process whose files may grow to at most limit bytes, and returns the
// failure text that body raised ("" when none).
std::string run_with_file_size_limit(rlim_t limit, void (*body)(const std::string&),
                                     const std::string& path) {
  const std::string report = temp_path("report");
  const pid_t child = ::fork();
  if (child == 0) {
    std::string text;
    const rlimit rl{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &rl);
    std::signal(SIGXFSZ, SIG_IGN);
    try {
      body(path);
    } catch (const common::Failure& f) {
      text = f.message();
    }
    std::ofstream(report) << text;
    std::_Exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return read_file(report);
}

// Numbered lines of some 10 bytes, more than fit below the limit of the test (100,005 bytes),
// but those that start in the last kilobyte before it of 300: what is cut back then leaves room
// below the limit for the short lines that a second write of the buffer would put there.
std::string padding_at(std::size_t offset) {
  return std::string(offset >= 99000 && offset < 100005 ? 300 : 8, 'x') + "\n";
}

void write_lines(const std::string& path) {
  common::OutputFile out;
  if (!out.open(path)) {
    return;
  }
  std::size_t offset = 0;
  for (int i = 0; i < 100000; ++i) {
    const std::string padding = padding_at(offset);
    if (i % 2 == 0) {
      out.write(std::to_string(i) + " " + padding);
    } else {
      out.write_number(i);
      out.put(' ');
      out.write(padding);
    }
    offset += std::to_string(i).size() + 1 + padding.size();
  }
  out.close();
}

TEST(OutputFile, FailedWriteIsCutBackToTheLastCompleteLine) {
  const std::string path = temp_path("limited");
  const std::string failure = run_with_file_size_limit(100005, write_lines, path);
  EXPECT_EQ(failure, "Error writing \"" + path + "\": File too large\n");
  const std::string content = read_file(path);
  ASSERT_FALSE(content.empty());
  EXPECT_LE(content.size(), 100005U);
  EXPECT_EQ(content.back(), '\n');
  // The lines kept are the first ones written, each once.
  std::string lines;
  for (int i = 0; lines.size() < content.size(); ++i) {
    lines += std::to_string(i) + " " + padding_at(lines.size());
  }
  EXPECT_EQ(content, lines.substr(0, content.size()));
}

TEST(OutputFile, AbandonedFileEndsAfterItsLastCompleteLine) {
  const std::string path = temp_path("abandoned");
  {
    common::OutputFile out;
    ASSERT_TRUE(out.open(path));
    out.write(std::string(3 * common::OutputFile::buffer_size, 'a'));
    out.write("\nhalf a li");
  }
  EXPECT_EQ(read_file(path), std::string(3 * common::OutputFile::buffer_size, 'a') + "\n");
}

// What reaches the file while lines are written is always whole lines, as a process killed
// outright leaves it: lines of every length up to several buffers, written as text, numbers and
// single characters, each on disk only once it is complete (a line longer than the buffer may go
// out in parts), and all of them in order at the close.
TEST(OutputFile, WhatReachesTheFileIsWholeLines) {
  const std::string path = temp_path("whole");
  std::string expected;
  std::vector<std::pair<std::size_t, std::size_t>> long_lines;  // [begin, end) in expected
  std::uintmax_t seen = 0;
  int changes = 0;
  {
    common::OutputFile out;
    ASSERT_TRUE(out.open(path));
    std::uint32_t state = 12345;
    for (int line = 0; line < 3000; ++line) {
      state = state * 1103515245U + 12345U;
      const std::size_t length =
          line % 997 == 0 ? 3 * common::OutputFile::buffer_size : (state >> 16) % 300;
      const std::string text(length, 'a');
      out.write(text);
      out.put(' ');
      out.write_number(line);
      out.put('\n');
      const std::size_t begin = expected.size();
      expected += text + " " + std::to_string(line) + "\n";
      if (length >= common::OutputFile::buffer_size) {
        long_lines.emplace_back(begin, expected.size());
      }
      if (fs::file_size(path) == seen) {
        continue;
      }
      ++changes;
      const std::string on_disk = read_file(path);
      seen = on_disk.size();
      ASSERT_EQ(on_disk, expected.substr(0, on_disk.size())) << "line " << line;
      const bool in_long_line = std::ranges::any_of(
          long_lines, [&](const auto& span) { return span.first < seen && seen < span.second; });
      ASSERT_TRUE(on_disk.back() == '\n' || in_long_line) << "line " << line;
    }
    out.close();
  }
  EXPECT_GT(changes, 5);
  EXPECT_EQ(read_file(path), expected);
}

// A file large enough to be emptied on a thread of its own holds only what the new writer
// wrote, however the writer ends: closed, moved first, abandoned after part of a line, or
// abandoned with nothing written.
TEST(OutputFile, ALargeFileItReplacesKeepsNothingOfWhatItHeld) {
  const std::string path = temp_path("replaced");
  const std::string line(100, 'n');
  const auto fill_old = [&path] {
    std::ofstream(path, std::ios::binary) << std::string(std::size_t{6} << 20, 'o') << "\n";
  };
  fill_old();
  {
    common::OutputFile out;
    ASSERT_TRUE(out.open(path));
    out.write(line + "\n");
    out.close();
  }
  EXPECT_EQ(read_file(path), line + "\n");
  fill_old();
  {
    common::OutputFile first;
    ASSERT_TRUE(first.open(path));
    common::OutputFile out = std::move(first);
    out.write(line + "\n" + line);
  }
  EXPECT_EQ(read_file(path), line + "\n");
  fill_old();
  {
    common::OutputFile out;
    ASSERT_TRUE(out.open(path));
  }
  EXPECT_EQ(read_file(path), "");
}

// A file opened overwritten keeps what it held until the first write reaches it; from then on
// it never ends where the old text or the new one ends until the close, which leaves exactly the
// new text, shorter or longer than the old; abandoned part way, it ends after the new text's
// last complete line, with nothing of the old text after it.
TEST(OutputFile, AnOverwrittenFileIsTheOldOrTheNewTextOrVisiblyCut) {
  const std::string path = temp_path("overwritten");
  const std::string old_text = std::string(std::size_t{1} << 20, 'o') + "\nold end\n";
  const auto fill_old = [&] { std::ofstream(path, std::ios::binary) << old_text; };
  const auto overwritten = common::OutputFile::Opening::overwritten;
  const std::string block(3 * common::OutputFile::buffer_size, 'n');
  for (const std::size_t size : {std::size_t{10}, std::size_t{3} << 20}) {
    fill_old();
    const std::string text = std::string(size, 'n') + "\nnew end\n";
    common::OutputFile out;
    ASSERT_TRUE(out.open(path, overwritten));
    out.write(text);
    out.close();
    EXPECT_EQ(read_file(path), text) << "new text of " << size << " bytes";
  }
  fill_old();
  {
    common::OutputFile out;
    ASSERT_TRUE(out.open(path, overwritten));
    out.write("nothing of it reaches the file\n");
  }
  EXPECT_EQ(read_file(path), old_text);
  fill_old();
  {
    common::OutputFile out;
    ASSERT_TRUE(out.open(path, overwritten));
    out.write(block + "\n");
    // The new text so far, then the old one's bytes short of its end.
    const std::string on_disk = read_file(path);
    EXPECT_EQ(on_disk.substr(0, block.size() + 1), block + "\n");
    EXPECT_EQ(on_disk.find("old end"), std::string::npos);
    EXPECT_GT(on_disk.size(), block.size() + 1);
    out.write("half a li");
  }
  EXPECT_EQ(read_file(path), block + "\n");
}

// A call of run_threads that throws, on a thread of its own or on the calling thread (an
// allocation failing under a memory limit), is raised to the caller once every call has
// returned, the lowest one first, and never ends the process in std::terminate.
TEST(RunThreads, AFailingCallIsRaisedOnceEveryCallHasReturned) {
  for (const int failing_on_caller : {0, 1}) {
    std::vector<std::atomic<int>> done(6);
    const auto work = [&](int t) {
      if (t == 2) {
        throw std::bad_alloc();
      }
      if (t == 5 && failing_on_caller != 0) {
        throw std::runtime_error("the calling thread's call");
      }
      done[static_cast<std::size_t>(t)].store(1);
    };
    EXPECT_THROW(common::run_threads(6, work), std::bad_alloc);
    for (const int t : {0, 1, 3, 4}) {
      EXPECT_EQ(done[static_cast<std::size_t>(t)].load(), 1) << t;
    }
  }
  std::atomic<int> calls{0};
  EXPECT_THROW(common::run_threads(3,
                                   [&](int t) {
                                     ++calls;
                                     if (t == 2) {
                                       throw std::runtime_error("last");
                                     }
                                   }),
               std::runtime_error);
  EXPECT_EQ(calls.load(), 3);
}

TEST(StopSignals, HandlerOnlyRecordsTheSignalOnce) {
  common::clear_stop_signal();
  common::catch_stop_signals();
  EXPECT_EQ(common::stop_signal(), 0);
  std::raise(SIGTERM);
  EXPECT_EQ(common::stop_signal(), SIGTERM);
  EXPECT_EQ(common::signal_status(common::stop_signal()), 143);
  EXPECT_STREQ(common::signal_name(SIGTERM), "SIGTERM");
  EXPECT_STREQ(common::signal_name(SIGINT), "SIGINT");
  common::clear_stop_signal();
  // The handler served its one signal: the next SIGTERM ends the process as it would without.
  EXPECT_EXIT(std::raise(SIGTERM), testing::KilledBySignal(SIGTERM), "");
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGXFSZ, SIG_DFL);
}

}  // namespace

namespace {

// A counter record of three fields, for the field lists.
struct Three {
  std::int64_t a = 0;
  std::int64_t b = 0;
  std::int64_t c = 0;
};
constexpr common::CounterFields<Three, 2> first_two{&Three::a, &Three::b};
constexpr common::CounterFields<Three, 1> last_one{&Three::c};
// The check beside each list: a field left out, or listed twice, fails it.
static_assert(common::lists_every_field(common::join_fields(first_two, last_one)));
static_assert(!common::lists_every_field(first_two));
static_assert(!common::lists_every_field(common::CounterFields<Three, 3>{&Three::a, &Three::b,
                                                                         &Three::a}));

TEST(CounterFields, WalkTheListInItsOrder) {
  constexpr auto all = common::join_fields(last_one, first_two);  // c, a, b
  const Three x{.a = 1, .b = std::int64_t{1} << 40, .c = -3};
  std::vector<std::int64_t> words{7};
  common::append_fields(x, all, words);
  EXPECT_EQ(words, (std::vector<std::int64_t>{7, -3, 1, std::int64_t{1} << 40}));
  const Three back = common::read_fields(std::span(words).subspan(1), all);
  EXPECT_EQ(back.a, x.a);
  EXPECT_EQ(back.b, x.b);
  EXPECT_EQ(back.c, x.c);
  Three total{.a = 10, .b = 20, .c = 30};
  common::add_fields(total, x, first_two);  // c stays
  EXPECT_EQ(total.a, 11);
  EXPECT_EQ(total.b, 20 + x.b);
  EXPECT_EQ(total.c, 30);
  const Three less = common::subtract_fields(total, x, last_one);  // a and b stay
  EXPECT_EQ(less.a, 11);
  EXPECT_EQ(less.c, 33);
}

}  // namespace
