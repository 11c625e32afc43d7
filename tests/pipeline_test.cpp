// The tool-chain end to end: a labelled, weighted edge list converted by ranlo, its weight
// column dropped, and the numbered graph searched by korvex, whose output, read back through
// the key file, names the expected groups of labels.
#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/test_support.hpp"

namespace {

using test_support::read_file;
using test_support::temp_path;
using test_support::write_file;

int run(const std::string& command) { return test_support::run_command(command).status; }

// Drops the third column of every edge line of a weighted graph file.
std::string drop_weights(const std::string& weighted) {
  std::istringstream in(weighted);
  std::string line;
  std::getline(in, line);
  std::string numbered = line + "\n";
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string u;
    std::string v;
    fields >> u >> v;
    numbered.append(u).append(" ").append(v).append("\n");
  }
  return numbered;
}

// The output file's lines as sets of labels, through the key file.
std::set<std::set<std::string>> labelled_groups(const std::string& output, const std::string& key) {
  std::map<std::string, std::string> label;
  std::istringstream keys(key);
  std::string number;
  std::string name;
  while (keys >> number >> name) {
    label[number] = name;
  }
  std::set<std::set<std::string>> groups;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream members(line);
    std::set<std::string> group;
    while (members >> number) {
      group.insert(label.at(number));
    }
    groups.insert(group);
  }
  return groups;
}

// The triangle a-b-c with the pendant d at c; a and d are the query vertices:
//
//   a --- b
//    \   /
//     \ /
//      c --- d
//
// With gamma = mu = 0.5, {a, b} and {a, c, d} are the maximal quasi-cliques: {a, b, c} has one
// query vertex of three, {a, b, c, d} leaves d one neighbour of three.
TEST(Pipeline, LabelledEdgeListToQuasiCliques) {
  const std::string raw = write_file("raw.txt", "a b 0.5\nb c 1\na c 2.25\nc d 0.7\n");
  const std::string weighted = temp_path("weighted.txt");
  const std::string key = temp_path("key.txt");
  const std::string output = temp_path("output.txt");

  ASSERT_EQ(run(std::string(RANLO_PROGRAM) + " " + raw + " " + weighted + " " + key), 0);
  EXPECT_EQ(read_file(weighted), "4 4\n0 1 0.5\n1 2 1\n0 2 2.25\n2 3 0.7\n");
  const std::string graph = write_file("graph.txt", drop_weights(read_file(weighted)));
  const std::string query = write_file("query.txt", "2\n0 3\n");

  ASSERT_EQ(run(std::string(KORVEX_PROGRAM) + " " + graph + " 0.5 0.5 " + query + " " + output +
                " >/dev/null"),
            0);
  const std::set<std::set<std::string>> expected = {{"a", "b"}, {"a", "c", "d"}};
  EXPECT_EQ(labelled_groups(read_file(output), read_file(key)), expected);
}

}  // namespace
