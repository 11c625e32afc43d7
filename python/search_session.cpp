// A search of the Python module on its own thread: the classic search, set up as the command
// line sets one up but sending its sets to a channel instead of a file, with a run control that
// the reader stops, a time limit polled from inside the search, and its own maximality index.
#include "search_session.hpp"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <new>
#include <span>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

#include "failure.hpp"
#include "run_setup.hpp"
#include "search.hpp"

namespace pykorvex {
namespace {

// Buffered writing of decimal numbers to a file descriptor; every write is checked.
class NumberWriter {
 public:
  explicit NumberWriter(int fd) : fd_(fd) { buffer_.reserve(buffer_size); }
  void number(std::int64_t value, char after) {
    char text[24];
    const auto result = std::to_chars(text, text + sizeof text - 1, value);
    *result.ptr = after;
    buffer_.append(text, static_cast<std::size_t>(result.ptr + 1 - text));
    if (buffer_.size() >= buffer_size) {
      flush();
    }
  }
  void flush() {
    std::size_t done = 0;
    while (done < buffer_.size()) {
      const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
      if (n < 0 && errno == EINTR) {
        continue;
      }
      if (n <= 0) {
        common::fail_system(1, "Unable to write the graph for the search", n < 0 ? errno : EIO);
      }
      done += static_cast<std::size_t>(n);
    }
    buffer_.clear();
  }

 private:
  static constexpr std::size_t buffer_size = std::size_t{1} << 16;
  int fd_;
  std::string buffer_;
};

// Closes a file descriptor at the end of its scope.
struct ClosedAtEnd {
  int fd;
  explicit ClosedAtEnd(int descriptor) : fd(descriptor) {}
  ClosedAtEnd(const ClosedAtEnd&) = delete;
  ClosedAtEnd& operator=(const ClosedAtEnd&) = delete;
  ClosedAtEnd(ClosedAtEnd&&) = delete;
  ClosedAtEnd& operator=(ClosedAtEnd&&) = delete;
  ~ClosedAtEnd() { ::close(fd); }
};

}  // namespace

// The run of one search and what its sink and its poll need.
struct Search::State {
  korvex::Run run;
  ResultChannel* channel = nullptr;
  std::int64_t max_results = -1;
  bool timed = false;
  std::chrono::steady_clock::time_point deadline;
  korvex::StopReason ending = korvex::StopReason::none;

  // The sink: records the set in the index and hands it over; a set beyond max_results is
  // dropped and stops the search, and so does a reader that has gone.
  static void send(void* context, std::span<const vertex_t> members) {
    State& state = *static_cast<State*>(context);
    korvex::RunCommit& commit = state.run.commit;
    if (state.max_results >= 0 && commit.num_qcs >= state.max_results) {
      korvex::request_stop(state.run.control, korvex::StopReason::max_results);
      return;
    }
    korvex::record_qc(commit.index, commit.num_qcs, members);
    ++commit.num_qcs;
    if (!state.channel->push(members)) {
      korvex::request_stop(state.run.control, korvex::StopReason::interrupted);
      return;
    }
    if (state.max_results >= 0 && commit.num_qcs >= state.max_results) {
      korvex::request_stop(state.run.control, korvex::StopReason::max_results);
    }
  }

  // The poll, every few thousand steps of the search: the time limit.
  static void poll(void* context) {
    State& state = *static_cast<State*>(context);
    if (state.timed && std::chrono::steady_clock::now() >= state.deadline) {
      korvex::request_stop(state.run.control, korvex::StopReason::time_limit);
    }
  }
};

SearchGraph prepare_graph(vertex_t num_vertices, const std::vector<vertex_t>& ends) {
  const std::size_t num_edges = ends.size() / 2;
  // The graph goes through the numbered graph file reader, in an anonymous memory file, so that
  // its lists are exactly those the command line builds from the same edges.
  const ClosedAtEnd file(::memfd_create("korvex-graph", MFD_CLOEXEC));
  if (file.fd < 0) {
    common::fail_system(1, "Unable to create a memory file for the graph");
  }
  NumberWriter out(file.fd);
  out.number(num_vertices, ' ');
  out.number(static_cast<std::int64_t>(num_edges), '\n');
  for (std::size_t k = 0; k < num_edges; ++k) {
    out.number(ends[2 * k], ' ');
    out.number(ends[2 * k + 1], '\n');
  }
  out.flush();
  return open_graph_file("/proc/self/fd/" + std::to_string(file.fd));
}

SearchGraph open_graph_file(const std::string& path) {
  SearchGraph graph;
  graph.G = graph::read_graph(path);
  graph.num_vertices = graph.G->num_vertices;
  return graph;
}

std::optional<std::string> check_parameters(const SearchParameters& p) {
  // The negated tests also refuse a not-a-number value.
  if (!(p.gamma >= 0.5 && p.gamma <= 1)) {
    return "Gamma must be between 0.5 and 1";
  }
  if (!(p.mu > 0 && p.mu <= 1)) {
    return "Mu must be a positive real less than or equal to 1";
  }
  if (p.min_size < 1) {
    return "min_size must be a positive whole number, not " + std::to_string(p.min_size);
  }
  return std::nullopt;
}

Search::Search(SearchGraph graph, std::vector<vertex_t> queries, SearchParameters parameters,
               std::size_t capacity)
    : channel_(capacity), state_(std::make_unique<State>()) {
  State& state = *state_;
  korvex::Run& run = state.run;
  run.G = std::move(graph.G);
  korvex::SearchInput& input = run.input;
  input.G = run.G.get();
  input.gamma = parameters.gamma;
  input.mu = parameters.mu;
  input.min_qc_size =
      parameters.min_size > INT_MAX ? INT_MAX : static_cast<int>(parameters.min_size);
  input.tolerances = korvex::derive_tolerances(input.gamma, input.mu);
  try {
    input.query.assign(static_cast<std::size_t>(run.G->num_vertices), 0);
  } catch (const std::bad_alloc&) {
    common::fail_system(1, "Error allocating memory for query vertex set", ENOMEM);
  }
  for (const vertex_t q : queries) {
    input.query[static_cast<std::size_t>(q)] = korvex::query_bit;
  }
  run.query = std::move(queries);
  korvex::connect_search(run);
  run.search.sink = {State::send, &state};
  run.control.poll = State::poll;
  run.control.context = &state;
  korvex::init_search(run.search, run.input);
  korvex::init_max_index(run.commit.index, korvex::initial_maxlevel, run.G->num_vertices);
  state.channel = &channel_;
  state.max_results = parameters.max_results;
  if (parameters.time_limit > 0) {
    state.timed = true;
    state.deadline = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(parameters.time_limit));
  }
  thread_ = std::thread([this] { this->run(); });
}

Search::~Search() { stop(); }

Ending Search::next(Batch& batch, std::chrono::milliseconds wait) {
  return channel_.pop(batch, wait);
}

void Search::stop() {
  korvex::request_stop(state_->run.control, korvex::StopReason::interrupted);
  channel_.close();
  if (thread_.joinable()) {
    thread_.join();
  }
}

korvex::StopReason Search::stop_reason() const { return state_->ending; }

void Search::run() {
  try {
    state_->ending = korvex::run_queries(state_->run, nullptr);
    channel_.finish(Ending::complete, {});
  } catch (const common::Failure& failure) {
    channel_.finish(Ending::failed, failure.message());
  } catch (const std::bad_alloc&) {
    channel_.finish(Ending::failed, "Out of memory during the search\n");
  }
}

}  // namespace pykorvex
