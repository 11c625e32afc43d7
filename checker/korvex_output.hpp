// tarnic's reading of korvex's other output formats: groups of names (labels), the TSV table and
// JSON lines, and any of them or the numbers format on standard input. Each is turned into the
// clique file format in memory, members numbered in order of first appearance, so that the one
// check of tarnic runs on it; a numbers file given by its path is read as it always was.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "checker/clique_file.hpp"

namespace tarnic {

// The formats of korvex's --format.
enum class FileFormat {
  automatic,  // detected from the first line (see detect_file_format)
  numbers,    // the clique file format: vertex numbers separated by single blanks
  labels,     // names separated by single blanks
  tsv,        // the header line "size\tdensity\tmembers", then size, density, names
  jsonl,      // {"size":5,"density":0.9000,"members":["A",...]} a line
};

// The format of a korvex output whose first bytes are head, judged by its first line: tsv when
// it is the TSV header, jsonl when it starts with '{', labels when it holds a byte that is no
// digit, blank or line end and no control byte (a name), numbers otherwise (so that a file of
// numbers with a stray byte is refused by the clique file rules, naming its line).
[[nodiscard]] FileFormat detect_file_format(std::string_view head);

// The groups of text, a korvex output in format (labels, tsv or jsonl), as clique file lines:
// every distinct member a number from 0 in order of first appearance, group k on line k. Raises
// common::Failure(1) naming the file name and the line for a line out of the format (an empty
// line, a blank out of place, a size that is not the count of members, a JSON line of another
// shape) and for more than 2147483648 distinct members.
[[nodiscard]] std::vector<char> numbered_groups(std::string_view text, FileFormat format,
                                                const std::string& name);

// Opens the korvex output at path ("-": standard input) in format for the check: a numbers file
// given by its path as open_clique_file does; any other format, and standard input, read whole
// (messages name standard input "standard input") and turned into numbers by numbered_groups.
// Raises common::Failure(1) as open_clique_file does, in the system form when it cannot be read,
// and as numbered_groups does.
void open_korvex_output(CliqueFile& file, const std::string& path, FileFormat format);

}  // namespace tarnic
