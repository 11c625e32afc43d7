// The note on groups at mu's size cap.
#include "cli/mu_cap.hpp"

#include <cmath>
#include <cstdio>

namespace cli {

namespace {

// The tolerance of the search's query share test.
constexpr double share_tolerance = 1e-10;

// The largest group that mu allows with queries query vertices.
std::int64_t cap_of(double mu, std::int64_t queries) {
  return static_cast<std::int64_t>(
      std::floor((static_cast<double>(queries) + share_tolerance) / mu));
}

std::string text_of(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

std::string query_words(std::int32_t queries) {
  if (queries == 1) {
    return "one query vertex";
  }
  if (queries == 2) {
    return "two query vertices";
  }
  return std::to_string(queries) + " query vertices";
}

}  // namespace

bool at_mu_cap(double mu, std::int64_t size, std::int64_t queries) {
  return static_cast<double>(queries) < mu * static_cast<double>(size + 1) - share_tolerance;
}

void count_mu_cap(MuCapCount& count, double mu, std::int32_t size, std::int32_t queries) {
  if (!at_mu_cap(mu, size, queries)) {
    return;
  }
  if (count.groups == 0) {
    count.size = size;
    count.queries = queries;
  } else if (size != count.size || queries != count.queries) {
    count.one_shape = false;
  }
  ++count.groups;
}

std::string with_thousands(std::int64_t number) {
  const std::string digits = std::to_string(number);
  const std::size_t sign = number < 0 ? 1 : 0;
  std::string text = digits.substr(0, sign);
  for (std::size_t i = sign; i < digits.size(); ++i) {
    if (i > sign && (digits.size() - i) % 3 == 0) {
      text += ',';
    }
    text += digits[i];
  }
  return text;
}

std::optional<std::string> mu_cap_note(const MuCapCount& count, std::int64_t written, double mu) {
  if (count.groups == 0) {
    return std::nullopt;
  }
  // A quarter of mu lets the groups grow four times as large: room for the whole group in
  // every case seen on protein networks, and still a bound.
  const double smaller = mu / 4;
  std::string note = with_thousands(count.groups) + " of " + with_thousands(written) +
                     (written == 1 ? " group " : " groups ") +
                     (count.groups == 1 ? "has " : "have ");
  if (count.one_shape) {
    note += std::to_string(count.size) + " members, the most mu " + text_of(mu) + " allows with " +
            query_words(count.queries);
  } else {
    note += "the most members mu " + text_of(mu) + " allows for their query vertices (" +
            std::to_string(cap_of(mu, 1)) + " with one)";
  }
  const bool one = count.groups == 1;
  note +=
      std::string(one ? ": it is part of a larger group" : ": they are parts of larger groups") +
      "; a smaller mu, such as " + text_of(smaller) + " (up to " +
      std::to_string(cap_of(smaller, count.one_shape ? count.queries : 1)) +
      (count.one_shape ? ")" : " with one)") +
      (one ? ", finds that group whole" : ", finds those groups whole");
  return note;
}

}  // namespace cli
