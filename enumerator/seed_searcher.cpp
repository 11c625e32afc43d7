// One thread's searches of a run's seeds, each with its prior sets, for the drivers of threads
// and processes.
#include "enumerator/seed_searcher.hpp"

#include "enumerator/search.hpp"

namespace korvex {

SeedSearcher::SeedSearcher(const SearchInput& input, std::span<const graph_enum_t> query,
                           RunControl& control, common::SetSink found)
    : query_(query), found_(found) {
  search_.input = &input;
  search_.index = &index_;
  search_.sink = {&SeedSearcher::keep_set, this};
  search_.control = &control;
  search_.clock = &clock_;
  init_search(search_, input);
  containment::init_index(index_, input.G->num_vertices);
}

SeedRecord SeedSearcher::search(std::size_t item, PriorSets prior) {
  mark_earlier_seeds(item);
  // The prior sets go straight into the seed's containers; its index takes them only when the
  // containers cannot answer.
  search_.prior = prior;
  search_.prior.to_index = &SeedSearcher::index_prior;
  search_.prior.context = this;
  search_.prior.indexed = false;
  search_.counters = Counters{};
  clock_.preptime = 0;
  restart_countdown(search_);
  const StopReason reason = search_seed(search_, query_[item]);
  containment::clear(index_);  // in time of the sets recorded, not of the index's size
  search_.prior = PriorSets{};
  return {.counters = search_.counters,
          .prep_cycles = clock_.preptime,
          .complete = reason == StopReason::none};
}

void SeedSearcher::index_prior(void* context) {
  auto* self = static_cast<SeedSearcher*>(context);
  for (const std::uint64_t k : self->search_.prior.picked) {
    (void)containment::add_set(self->index_, self->search_.prior.set(k));
  }
}

void SeedSearcher::keep_set(void* context, std::span<const graph_enum_t> members) {
  auto* self = static_cast<SeedSearcher*>(context);
  (void)containment::add_set(self->index_, members);
  self->found_(members);
}

// Items come in increasing order, so each mark is set once.
void SeedSearcher::mark_earlier_seeds(std::size_t item) {
  for (; marked_ < item; ++marked_) {
    search_.marks[static_cast<std::size_t>(query_[marked_])] |= seed_done_bit;
  }
  marked_ = item + 1;  // the search marks its own seed
}

}  // namespace korvex
