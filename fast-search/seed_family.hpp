// The maximality test of one seed's sets inside the seed: the bounds that show at once that no
// quasi-clique holds a found set, and the seed's own kept sets as bit rows over its subproblem's
// positions, so that a set is tested against the sets of its seed that can hold it and never
// against lists that grow with the whole output. Internal to the fast search.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "fast-search/container_rows.hpp"
#include "fast-search/fast_search.hpp"

namespace fast {

struct WorkspaceData;

// What may hold a found set F (all verdicts are about sets other than F).
enum class Holders : std::uint8_t {
  none = 0,     // no quasi-clique of the subproblem strictly holds F
  own = 1,      // maybe a set of F's own seed; no set of an earlier seed
  earlier = 2,  // maybe a set of an earlier seed too (one of its positions may join F)
};

// The seed's kept sets (in the order found) as container rows, one row per position of the
// subproblem, and what the bounds need per position. Invariant while a seed streams: rows hold
// exactly the sets kept so far, unless full, from which point on no further set was recorded.
struct SeedFamily {
  ContainerRows rows;
  bool full = false;  // the rows reached row_bytes: later sets ask the commit's index
  std::size_t row_bytes = container_row_bytes;
  std::vector<std::int32_t> cap;  // per position: the largest quasi-clique its degree allows
  std::int32_t query_cap = 0;     // the largest quasi-clique the query positions allow
  // Per vertex of G in the subproblem, ascending: (vertex, position).
  std::vector<std::pair<vertex_t, std::int32_t>> positions;
  std::vector<std::int32_t> set;          // scratch: the positions of a tested set
  std::vector<std::int32_t> degree;       // per position: neighbours in the subproblem
  std::vector<std::uint64_t> bits;        // scratch: the same as a bit row of the subproblem
  std::vector<std::uint64_t> candidates;  // scratch: positions that may join it
  std::vector<std::pair<std::int32_t, std::int32_t>> by_degree;  // scratch: (degree, member)
  std::vector<std::uint32_t> tested;
  std::vector<vertex_t> members;  // scratch of filter_found_sets
  std::vector<std::int64_t> ends;
  std::vector<std::uint8_t> earlier;
};

// Prepares family for the subproblem that data holds (after build_subproblem), with no sets.
void start_family(const PreparedGraph& prepared, const WorkspaceData& data, SeedFamily& family);

// What may hold the found set whose positions are set (seed first): none when the query
// positions or the members' degrees leave no room for a quasi-clique of |set| + 2 vertices (a
// found set has no single-vertex extension in the subproblem, and every quasi-clique holding it
// lies there) or when fewer than two positions outside it have the neighbours in it that a
// vertex of such a quasi-clique needs; earlier when one of those is a position of an earlier
// seed, else own. Uses family.bits as scratch.
[[nodiscard]] Holders holders_of(const PreparedGraph& prepared, const WorkspaceData& data,
                                 SeedFamily& family, std::span<const std::int32_t> set);

// Per set of sets (members numbered by their positions in data's subproblem, in the order found),
// in out: Holders::none when the query positions or the members' degrees leave no room for a
// quasi-clique of two more vertices (the first bound of holders_of), else Holders::earlier.
void holders_of_sets(const PreparedGraph& prepared, const WorkspaceData& data, SeedFamily& family,
                     const SeedSets& sets, std::vector<std::uint8_t>& out);

// Filters sets (G's vertices, in the order found, a part of a seed that streams) in place:
// drops every set that a set kept before by the family holds, records the others in the family,
// and gives each kept set its earlier entry for the commit (0 none, 1 the earlier seeds' sets,
// found_order_index when the family is full and the commit's index must answer). row_vertices
// become the subproblem's vertices of G, over which the commit builds the earlier seeds' rows.
// Requires that every set of the seed holding a set of sets came before it.
void filter_found_sets(const PreparedGraph& prepared, const WorkspaceData& data, SeedFamily& family,
                       SeedSets& sets);

}  // namespace fast
