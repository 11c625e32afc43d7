// The size cap that mu puts on a group: with q query vertices a group has at most q / mu
// members. Groups that reach it are usually parts of larger groups that mu cuts up, which a
// user should hear about with what to change; this counts them and words the note.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace cli {

// The groups written that have the most members mu allows for their query vertices.
struct MuCapCount {
  std::int64_t groups = 0;   // groups at the cap
  std::int32_t size = 0;     // the size of the first of them
  std::int32_t queries = 0;  // and its query vertices
  bool one_shape = true;     // every one of them has that size and that many query vertices
};

// Whether a group of size members, queries of them query vertices, is as large as mu allows:
// one member more would fail the search's query share test (queries >= mu x size - 1e-10).
[[nodiscard]] bool at_mu_cap(double mu, std::int64_t size, std::int64_t queries);

// Counts a written group of size members, queries of them query vertices.
void count_mu_cap(MuCapCount& count, double mu, std::int32_t size, std::int32_t queries);

// The note on the groups at the cap among written groups, none when no group reached it:
// "593,775 of 593,991 groups have 25 members, the most mu 0.04 allows with one query vertex:
// they are parts of larger groups; a smaller mu, such as 0.01 (up to 100), finds those groups
// whole".
[[nodiscard]] std::optional<std::string> mu_cap_note(const MuCapCount& count, std::int64_t written,
                                                     double mu);

// number with a comma between groups of three digits (593,775).
[[nodiscard]] std::string with_thousands(std::int64_t number);

}  // namespace cli
