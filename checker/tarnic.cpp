// The three passes of tarnic over a clique file: sizing (with the format check), recording every
// line in the containment index, and testing every line against the others.
#include "checker/tarnic.hpp"

#include <cassert>
#include <cerrno>
#include <cinttypes>
#include <new>
#include <span>
#include <stdexcept>

#include "common/failure.hpp"
#include "common/stop_signals.hpp"

namespace tarnic {

// Checks a clique file in three reads over one Checker, driven by check_clique_file. size_cliques
// finds the line count and the limits, allocate_state sizes the buffer from them, record_cliques
// adds every line to the index, and test_cliques looks each line up again. read_clique fills the
// shared clique buffer for the last two reads, and a line beyond the limits or an early end of the
// file leads to fail_changed. Set numbers in the index equal line numbers from 0, which lets a
// line skip its own record.
void fail_changed(const Checker& checker) {
  common::fail(1, "Clique file \"%s\" changed while it was being checked\n",
               checker.file.in.path().c_str());
}

// Called between two lines, so that the report printed so far holds complete lines only.
void stop_if_signalled(const Checker& checker) {
  if (const int signal_number = common::stop_signal(); signal_number != 0) {
    common::fail(common::signal_status(signal_number),
                 "Check of \"%s\" interrupted by %s: the report is incomplete\n",
                 checker.file.in.path().c_str(), common::signal_name(signal_number));
  }
}

std::string usage_text(std::string_view program) {
  std::string text = "Usage:  ";
  text += program;
  text += " [clique file]\n";
  return text;
}

void size_cliques(Checker& checker) {
  std::int64_t largest = 0;
  std::int64_t count = 0;
  // Runs once per vertex and counts into variables outside the lambda, so count has to be reset
  // after each line.
  const auto add = [&largest, &count](graph_enum_t vertex) {
    ++count;
    if (vertex > largest) {
      largest = vertex;
    }
  };
  checker.num_cliques = 0;
  checker.max_verts = 0;
  while (read_clique_line(checker.file, add)) {
    stop_if_signalled(checker);
    // Tested before the increment, so num_cliques never overflows its int.
    if (checker.num_cliques == max_lines) {
      common::fail(1, "Clique file \"%s\" has more than %d lines\n", checker.file.in.path().c_str(),
                   max_lines);
    }
    ++checker.num_cliques;
    if (count > checker.max_verts) {
      checker.max_verts = count;
    }
    count = 0;
  }
  // For the lines "0 1 2" and "1 2" this gives max_vertex 3, with max_verts 3 and num_cliques 2.
  // An empty file gives 1, as largest starts at 0.
  checker.max_vertex = largest + 1;
}

void allocate_state(Checker& checker) {
  containment::init_index(checker.index);
  try {
    checker.clique.assign(static_cast<std::size_t>(checker.max_verts), 0);
  } catch (const std::bad_alloc&) {
    // The exception carries no errno, so ENOMEM is passed explicitly; a length_error, raised for a
    // size beyond the vector's maximum, is reported the same way.
    common::fail_system(1, "Error allocating clique array", ENOMEM);
  } catch (const std::length_error&) {
    common::fail_system(1, "Error allocating clique array", ENOMEM);
  }
  checker.clique_size = 0;
  checker.num_qcs = 0;
}

bool read_clique(Checker& checker) {
  checker.clique_size = 0;
  return read_clique_line(checker.file, [&checker](graph_enum_t vertex) {
    // The sizes come from the first pass; a line beyond them would write out of bounds.
    if (checker.clique_size == checker.max_verts || vertex >= checker.max_vertex) {
      fail_changed(checker);
    }
    // With max_verts 3, the third vertex goes to index 2 and a fourth is stopped by the check
    // above.
    checker.clique[static_cast<std::size_t>(checker.clique_size++)] = vertex;
  });
}

// Must run once per line in file order, or set numbers would no longer match line numbers. Only
// the first clique_size entries are passed, since those after them may be left from a longer line.
void read_qc(Checker& checker) {
  (void)containment::add_set(
      checker.index, std::span<const graph_enum_t>(checker.clique.data(),
                                                   static_cast<std::size_t>(checker.clique_size)));
  ++checker.num_qcs;
}

std::int64_t check_max(const Checker& checker, std::int64_t skip) {
  assert(checker.clique_size >= 1);
  const std::span<const graph_enum_t> line(checker.clique.data(),
                                           static_cast<std::size_t>(checker.clique_size));
  const std::int64_t found = containment::find_container(checker.index, line, skip);
  return found < 0 ? none : found;
}

void record_cliques(Checker& checker) {
  rewind_clique_file(checker.file);
  // The bound is the first pass's count, so lines appended since then are not read, while a file
  // that ends early is refused.
  for (int i = 0; i < checker.num_cliques; ++i) {
    if (!read_clique(checker)) {
      fail_changed(checker);
    }
    stop_if_signalled(checker);
    read_qc(checker);
  }
}

void report_container(std::FILE* report, int line, std::int64_t container) {
  if (std::fprintf(report, "Mu, gamma-quasi-clique #%d is a subset of #%" PRId64 "\n", line + 1,
                   container + 1) < 0) {
    common::fail_system(1, "Unable to write the report to standard output");
  }
}

void test_cliques(Checker& checker, std::FILE* report) {
  if (checker.threads > 1) {
    test_cliques_threaded(checker, report);
    return;
  }
  rewind_clique_file(checker.file);
  for (int i = 0; i < checker.num_cliques; ++i) {
    if (!read_clique(checker)) {
      fail_changed(checker);
    }
    stop_if_signalled(checker);
    if (const std::int64_t result = check_max(checker, i); result != none) {
      report_container(report, i, result);
    }
  }
  finish_report(report);
}

void finish_report(std::FILE* report) {
  // Output is buffered, so a failed write may show only at the flush. ferror also catches an
  // earlier failure that this flush would not return.
  if (std::fflush(report) != 0 || std::ferror(report) != 0) {
    common::fail_system(1, "Unable to write the report to standard output",
                        errno != 0 ? errno : EIO);
  }
}

void check_clique_file(Checker& checker, const std::string& path, std::FILE* report) {
  open_korvex_output(checker.file, path, checker.format);
  size_cliques(checker);
  allocate_state(checker);
  if (checker.num_cliques == 0) {
    return;
  }
  // Every line is recorded before the first test, because a container may come later in the file
  // than the line it holds.
  record_cliques(checker);
  test_cliques(checker, report);
}

}  // namespace tarnic
