// korvex.contained: the sets' labels are numbered, every set is recorded in one containment index,
// and each is tested against all the others with its own record skipped, as tarnic tests lines.
#include "python/set_containment.hpp"

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "common/failure.hpp"
#include "containment-index/containment_index.hpp"

namespace pykorvex {
namespace {

// The sets as vertex numbers in one flat array: set k is numbers[ends[k - 1] .. ends[k]).
struct NumberedSets {
  std::vector<containment::vertex_t> numbers;
  std::vector<std::size_t> ends;
  containment::vertex_t distinct = 0;

  [[nodiscard]] std::span<const containment::vertex_t> set(std::size_t k) const {
    const std::size_t begin = k == 0 ? 0 : ends[k - 1];
    return {numbers.data() + begin, ends[k] - begin};
  }
};

NumberedSets number_sets(const py::iterable& sets) {
  NumberedSets result;
  const py::dict number;
  for (const py::handle set : sets) {
    for (const py::handle label : set) {
      PyObject* found = PyDict_GetItemWithError(number.ptr(), label.ptr());
      if (found == nullptr) {
        if (PyErr_Occurred() != nullptr) {
          throw py::error_already_set();
        }
        if (result.distinct == INT32_MAX) {
          throw py::value_error("The sets hold more than 2147483647 distinct labels");
        }
        const py::int_ value(result.distinct++);
        if (PyDict_SetItem(number.ptr(), label.ptr(), value.ptr()) != 0) {
          throw py::error_already_set();
        }
        found = value.ptr();
      }
      result.numbers.push_back(static_cast<containment::vertex_t>(PyLong_AsLong(found)));
    }
    result.ends.push_back(result.numbers.size());
  }
  return result;
}

// The lowest index other than k of a set that holds every member of set k.
std::int64_t lowest_container(const containment::Index& index, const NumberedSets& sets,
                              std::size_t k) {
  const std::span<const containment::vertex_t> members = sets.set(k);
  if (members.empty()) {
    // Every other set holds the empty set.
    if (sets.ends.size() < 2) {
      return -1;
    }
    return k == 0 ? 1 : 0;
  }
  return containment::find_container(index, members, static_cast<std::int64_t>(k));
}

}  // namespace

py::list contained(const py::iterable& sets) {
  const NumberedSets numbered = number_sets(sets);
  std::vector<std::pair<std::size_t, std::int64_t>> pairs;
  try {
    const py::gil_scoped_release release;
    containment::Index index;
    containment::init_index(index, numbered.distinct);
    for (std::size_t k = 0; k < numbered.ends.size(); ++k) {
      (void)containment::add_set(index, numbered.set(k));
    }
    for (std::size_t k = 0; k < numbered.ends.size(); ++k) {
      const std::int64_t container = lowest_container(index, numbered, k);
      if (container >= 0) {
        pairs.emplace_back(k, container);
      }
    }
  } catch (const common::OutOfMemory&) {
    throw;  // MemoryError, by the module's translator
  } catch (const common::Failure& failure) {
    throw py::value_error(
        failure.message().substr(0, failure.message().find_last_not_of('\n') + 1));
  }
  py::list result;
  for (const auto& [subset, container] : pairs) {
    result.append(py::make_tuple(subset, container));
  }
  return result;
}

}  // namespace pykorvex
