// Set algebra, membership, comparison, iteration and printing over the slot layout of velmo.
// Every comparison is on the ids; payloads travel with their vertices. The two-set operations
// are linear merges that work in the space `a` already has (or, for a union, right after it).
#include <cassert>
#include <cstdio>
#include <cstdlib>

#include "vertex-sets/pool_steps.hpp"
#include "vertex-sets/velmo.hpp"

namespace velmo {

namespace {

// The number of ids that the sorted runs [a, a_end) and [b, b_end) have in common.
std::ptrdiff_t countCommon(const vs* a, const vs* a_end, const vs* b, const vs* b_end) {
  std::ptrdiff_t common = 0;
  while (a != a_end && b != b_end) {
    if (a->v < b->v) {
      ++a;
    } else if (a->v > b->v) {
      ++b;
    } else {
      ++common;
      ++a;
      ++b;
    }
  }
  return common;
}

}  // namespace

// The union is merged from the back straight into its final slots, na + nb - common of them:
// each write puts down the largest id left, so the write position never falls below the last
// unread vertex of `a`, and no slot beyond the result's end is written. The move test counts
// all of `b`, so the set moves whenever `b` might not fit behind it.
PVertexSet setUnion(PVertexSet a, PVertexSet b) {
  assert(current_block != nullptr && a == detail::topSet());
  // `b` may be `a` itself: read its end before `a` changes.
  const PVertexSet b_end = b->p;
  const std::ptrdiff_t nb = b_end - (b + 1);
  if (detail::slotIndex(a->p) + nb > detail::last_end_index) {
    a = detail::moveSet(a);
  }
  const PVertexSet a_end = a->p;
  const std::ptrdiff_t common = countCommon(a + 1, a_end, b + 1, b_end);
  const PVertexSet result_end = a_end + (nb - common);
  assert(result_end - a - 1 <= detail::max_set_vertices);

  PVertexSet write = result_end - 1;
  PVertexSet alast = a_end - 1;
  PVertexSet blast = b_end - 1;
  while (alast != a && blast != b) {
    if (alast->v < blast->v) {
      *write = *blast;
      --blast;
    } else if (alast->v > blast->v) {
      *write = *alast;
      --alast;
    } else {
      *write = *alast;  // on a common id the payload of `a` is kept
      --alast;
      --blast;
    }
    --write;
  }
  // What is left of `b` goes below the written run; what is left of `a` is already in place.
  while (blast != b) {
    *write = *blast;
    --blast;
    --write;
  }
  a->p = result_end;
  return a;
}

void setIntersection(PVertexSet a, PVertexSet b) {
  const PVertexSet a_end = a->p;
  const PVertexSet b_end = b->p;
  PVertexSet write = a + 1;
  PVertexSet ai = a + 1;
  PVertexSet bi = b + 1;
  while (ai != a_end && bi != b_end) {
    if (ai->v < bi->v) {
      ++ai;
    } else if (ai->v > bi->v) {
      ++bi;
    } else {
      *write = *ai;
      ++write;
      ++ai;
      ++bi;
    }
  }
  a->p = write;
}

void setMinus(PVertexSet a, PVertexSet b) {
  const PVertexSet a_end = a->p;
  const PVertexSet b_end = b->p;
  PVertexSet write = a + 1;
  PVertexSet ai = a + 1;
  PVertexSet bi = b + 1;
  while (ai != a_end && bi != b_end) {
    if (ai->v < bi->v) {
      *write = *ai;
      ++write;
      ++ai;
    } else if (ai->v > bi->v) {
      ++bi;
    } else {
      ++ai;
      ++bi;
    }
  }
  // The rest of `a` is not in `b`; the write position never passes the read position.
  while (ai != a_end) {
    *write = *ai;
    ++write;
    ++ai;
  }
  a->p = write;
}

int containsVertex(PVertex u, PVertexSet a) {
  if (a->p == a + 1) {
    return 0;
  }
  PVertexSet first = a + 1;
  PVertexSet last = a->p - 1;
  if (first->v == u.v || last->v == u.v) {
    return -1;
  }
  // Bisection with `first` below and `last` above the id, both already known not to be it.
  while (last - first > 1) {
    const PVertexSet mid = first + (last - first) / 2;
    if (mid->v > u.v) {
      last = mid;
    } else if (mid->v < u.v) {
      first = mid;
    } else {
      return -1;
    }
  }
  return 0;
}

int setEqual(PVertexSet a, PVertexSet b) {
  if (a->p - a != b->p - b) {
    return 0;
  }
  for (PVertexSet ai = a + 1, bi = b + 1; ai != a->p; ++ai, ++bi) {
    if (ai->v != bi->v) {
      return 0;
    }
  }
  return 1;
}

int subset(PVertexSet a, PVertexSet b) {
  if (a->p - a > b->p - b) {
    return 0;
  }
  PVertexSet ai = a + 1;
  for (PVertexSet bi = b + 1; ai != a->p && bi != b->p; ++bi) {
    if (ai->v < bi->v) {
      return 0;  // it lies between two ids of `b`, so it is missing from `b`
    }
    if (ai->v == bi->v) {
      ++ai;
    }
  }
  return ai == a->p ? 1 : 0;
}

PVertexSetIterator* getVertexIterator(PVertexSet a) {
  auto* iter = detail::allocateArrayOrExit<PVertexSetIterator>(
      1, "Error allocating vertex set iterator: ", -1);
  iter->next = a + 1;
  iter->end = a->p;
  return iter;
}

PVertex getNext(PVertexSetIterator* iter) {
  const PVertex slot = *iter->next;
  ++iter->next;
  return slot;
}

// Ids are unsigned 32-bit numbers and are printed as such, so that ids from 2^31 up do not turn
// negative.
void printvs(PVertexSet set) {
  for (PVertexSet slot = set + 1; slot != set->p; ++slot) {
    std::printf("%u ", slot->v);
  }
  std::putchar('\n');
}

}  // namespace velmo
