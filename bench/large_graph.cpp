// Generator of large test graphs for the scale benchmarks: a background of power-law degrees
// (expected degrees proportional to (i + offset)^(-1 / (beta - 1)), beta = 2.5, the offset
// chosen so that the largest expected degree is the given one), with planted dense groups of
// vertices joined with the given probability, the vertex numbers shuffled so that the high
// degrees are spread over the numbering. A fixed seed gives the same files on every machine.
//
//   large_graph N M MAX_DEGREE GROUPS GROUP_SIZE DENSITY SEED GRAPH QUERIES QUERY_COUNT
//
// writes the numbered graph file GRAPH (N vertices, M edge records in random order; a repeated
// background edge stays, as in the data users bring) and the query vertex file QUERIES (the
// first vertex of each of the first QUERY_COUNT groups).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_support.hpp"
#include "common/failure.hpp"
#include "common/output_file.hpp"

namespace {

constexpr double beta = 2.5;

// Walker's alias table: one draw of a vertex with probability proportional to its weight costs
// one random number and two loads.
struct AliasTable {
  std::vector<double> probability;
  std::vector<std::int32_t> alias;

  explicit AliasTable(const std::vector<double>& weights) {
    const std::size_t n = weights.size();
    probability.resize(n);
    alias.resize(n);
    double total = 0;
    for (const double w : weights) {
      total += w;
    }
    std::vector<std::int32_t> small;
    std::vector<std::int32_t> large;
    for (std::size_t i = 0; i < n; ++i) {
      probability[i] = weights[i] * static_cast<double>(n) / total;
      (probability[i] < 1 ? small : large).push_back(static_cast<std::int32_t>(i));
    }
    while (!small.empty() && !large.empty()) {
      const std::int32_t s = small.back();
      small.pop_back();
      const std::int32_t l = large.back();
      alias[static_cast<std::size_t>(s)] = l;
      probability[static_cast<std::size_t>(l)] -= 1 - probability[static_cast<std::size_t>(s)];
      if (probability[static_cast<std::size_t>(l)] < 1) {
        large.pop_back();
        small.push_back(l);
      }
    }
    for (const std::int32_t i : small) {
      probability[static_cast<std::size_t>(i)] = 1;
    }
    for (const std::int32_t i : large) {
      probability[static_cast<std::size_t>(i)] = 1;
    }
  }

  std::int32_t draw(bench::Random& random) const {
    const std::uint64_t bits = random.next();
    const auto i = static_cast<std::size_t>((bits >> 32) % probability.size());
    const double coin = static_cast<double>(bits & 0xffffffffU) / 4294967296.0;
    return coin < probability[i] ? static_cast<std::int32_t>(i) : alias[i];
  }
};

// The offset that makes the largest expected degree max_degree for n vertices and m edges: the
// sum of (i + offset)^(-2/3) is about 3 ((n + offset)^(1/3) - offset^(1/3)).
double degree_offset(double n, double m, double max_degree) {
  const double exponent = 1 / (beta - 1);
  double low = 1e-3;
  double high = n;
  for (int step = 0; step < 200; ++step) {
    const double offset = std::sqrt(low * high);
    const double sum =
        (std::pow(n + offset, 1 - exponent) - std::pow(offset, 1 - exponent)) / (1 - exponent);
    const double largest = 2 * m * std::pow(offset, -exponent) / sum;
    (largest > max_degree ? low : high) = offset;
  }
  return high;
}

struct Options {
  std::int32_t n;
  std::int64_t m;
  double max_degree;
  std::int32_t groups;
  std::int32_t group_size;
  double density;
  std::uint64_t seed;
};

void write_edge(common::OutputFile& out, std::int32_t u, std::int32_t v) {
  out.write_number(u);
  out.put(' ');
  out.write_number(v);
  out.put('\n');
}

int generate(const Options& o, const std::string& graph_path, const std::string& query_path,
             std::int32_t query_count) {
  bench::Random random{o.seed * 2654435761ULL + 1};
  // Shuffled vertex numbers: name[i] is the number of the i-th heaviest vertex.
  std::vector<std::int32_t> name(static_cast<std::size_t>(o.n));
  for (std::int32_t i = 0; i < o.n; ++i) {
    name[static_cast<std::size_t>(i)] = i;
  }
  for (std::size_t i = name.size(); i > 1; --i) {
    std::swap(name[i - 1], name[random.next() % i]);
  }
  // The planted groups: disjoint runs of the shuffled order, taken from its end (light
  // vertices), their pairs chosen now so that the background fills the rest of m.
  std::vector<std::pair<std::int32_t, std::int32_t>> planted;
  for (std::int32_t g = 0; g < o.groups; ++g) {
    const auto base = static_cast<std::size_t>(o.n - (g + 1) * o.group_size);
    for (std::size_t a = 0; a < static_cast<std::size_t>(o.group_size); ++a) {
      for (std::size_t b = a + 1; b < static_cast<std::size_t>(o.group_size); ++b) {
        if (static_cast<double>(random.next() >> 11) / 9007199254740992.0 < o.density) {
          planted.emplace_back(name[base + a], name[base + b]);
        }
      }
    }
  }
  const double offset = degree_offset(
      o.n, static_cast<double>(o.m - static_cast<std::int64_t>(planted.size())), o.max_degree);
  std::vector<double> weights(static_cast<std::size_t>(o.n));
  for (std::int32_t i = 0; i < o.n; ++i) {
    weights[static_cast<std::size_t>(i)] = std::pow(i + offset, -1 / (beta - 1));
  }
  const AliasTable table(weights);
  std::vector<double>().swap(weights);

  common::OutputFile out;
  if (!out.open(graph_path)) {
    common::fail_system(1, "Unable to open " + graph_path);
  }
  out.write_number(o.n);
  out.put(' ');
  out.write_number(o.m);
  out.put('\n');
  // The planted pairs are spread among the background records at random places.
  const std::int64_t background = o.m - static_cast<std::int64_t>(planted.size());
  std::size_t next_planted = 0;
  for (std::int64_t i = 0; i < o.m; ++i) {
    const std::int64_t left = o.m - i;
    const auto planted_left = static_cast<std::int64_t>(planted.size() - next_planted);
    if (planted_left > 0 && static_cast<std::int64_t>(
                                random.next() % static_cast<std::uint64_t>(left)) < planted_left) {
      write_edge(out, planted[next_planted].first, planted[next_planted].second);
      ++next_planted;
      continue;
    }
    std::int32_t u = table.draw(random);
    std::int32_t v = table.draw(random);
    while (v == u) {
      v = table.draw(random);
    }
    write_edge(out, name[static_cast<std::size_t>(u)], name[static_cast<std::size_t>(v)]);
  }
  out.close();
  (void)background;

  common::OutputFile queries;
  if (!queries.open(query_path)) {
    common::fail_system(1, "Unable to open " + query_path);
  }
  queries.write_number(query_count);
  queries.put('\n');
  for (std::int32_t g = 0; g < query_count; ++g) {
    queries.write_number(name[static_cast<std::size_t>(o.n - (g + 1) * o.group_size)]);
    queries.put('\n');
  }
  queries.close();
  std::printf("offset %.3f, planted pairs %zu\n", offset, planted.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 11) {
    std::fprintf(stderr,
                 "usage: large_graph N M MAX_DEGREE GROUPS GROUP_SIZE DENSITY SEED GRAPH QUERIES "
                 "QUERY_COUNT\n");
    return 1;
  }
  try {
    const Options options{std::atoi(argv[1]),
                          std::atoll(argv[2]),
                          std::atof(argv[3]),
                          std::atoi(argv[4]),
                          std::atoi(argv[5]),
                          std::atof(argv[6]),
                          std::strtoull(argv[7], nullptr, 10)};
    if (options.n <= 0 || options.m <= 0 || options.groups < 0 || options.group_size < 2 ||
        static_cast<std::int64_t>(options.groups) * options.group_size > options.n ||
        std::atoi(argv[10]) > options.groups) {
      std::fprintf(stderr,
                   "large_graph: the groups must fit in the vertices, the queries in the groups\n");
      return 1;
    }
    return generate(options, argv[8], argv[9], std::atoi(argv[10]));
  } catch (const common::Failure& failure) {
    return common::report(failure);
  }
}
