// Reading korvex's labels, TSV and JSONL outputs, and standard input, for tarnic's check.
#include "checker/korvex_output.hpp"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "common/failure.hpp"

namespace tarnic {

namespace {

// The TSV header lines korvex writes: with the group number and the query members, and the
// earlier form without them, which files written before may hold.
constexpr std::string_view tsv_header = "group\tsize\tdensity\tquery\tmembers";
constexpr std::string_view tsv_header_without_group = "size\tdensity\tmembers";

// The field of a TSV line that holds the group's size, by its header line.
std::size_t tsv_size_field(std::string_view header) { return header == tsv_header ? 1 : 0; }

// The first line of text, without its line feed and a carriage return before it.
std::string_view first_line(std::string_view text) {
  std::string_view line = text.substr(0, text.find('\n'));
  if (!line.empty() && line.back() == '\r') {
    line.remove_suffix(1);
  }
  return line;
}

// The groups of a file, their members numbered in order of first appearance, written as clique
// file lines.
class Numbering {
 public:
  Numbering(std::string_view text, const std::string& name) : name_(name) {
    lines_.reserve(text.size() / 2 + 16);
  }
  // Adds member to the current group.
  void add(std::string_view member) {
    const auto [at, added] =
        numbers_.try_emplace(member, static_cast<std::int64_t>(numbers_.size()));
    if (added && at->second > largest_vertex) {
      common::fail(1, "Clique file \"%s\" has more than %lld distinct members\n", name_.c_str(),
                   static_cast<long long>(largest_vertex) + 1);
    }
    if (members_ > 0) {
      lines_.push_back(' ');
    }
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, at->second);
    lines_.insert(lines_.end(), digits, result.ptr);
    ++members_;
  }
  // Ends the current group; its member count.
  std::int64_t end_group() {
    lines_.push_back('\n');
    return std::exchange(members_, 0);
  }
  std::vector<char> take() { return std::move(lines_); }

 private:
  const std::string& name_;
  std::unordered_map<std::string_view, std::int64_t> numbers_;
  std::vector<char> lines_;
  std::int64_t members_ = 0;
};

[[noreturn]] void refuse(const std::string& name, std::int64_t line, const char* what) {
  common::fail(1, "Line %lld of clique file \"%s\" %s\n", static_cast<long long>(line),
               name.c_str(), what);
}

// The names of a labels line (or a TSV line's last field), separated by single blanks, added to
// the numbering.
void add_names(std::string_view names, Numbering& numbering, const std::string& name,
               std::int64_t line) {
  if (names.empty()) {
    refuse(name, line, "is empty");
  }
  if (names.front() == ' ') {
    refuse(name, line, "starts with a blank");
  }
  if (names.back() == ' ') {
    refuse(name, line, "ends with a blank");
  }
  for (std::size_t start = 0;;) {
    const std::size_t blank = names.find(' ', start);
    const std::string_view member = names.substr(start, blank - start);
    if (member.empty()) {
      refuse(name, line, "has two blanks in a row");
    }
    numbering.add(member);
    if (blank == std::string_view::npos) {
      return;
    }
    start = blank + 1;
  }
}

// The value of a size field: a whole number without sign, or -1.
std::int64_t size_value(std::string_view text) {
  std::int64_t value = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} && end == text.data() + text.size() && value >= 0 ? value : -1;
}

// A TSV line "group\tsize\tdensity\tquery\tnames" (or "size\tdensity\tnames", size_field 0):
// the names added, the size checked against them. Names hold no tab, so they follow the last.
void add_tsv_line(std::string_view line, std::size_t size_field, Numbering& numbering,
                  const std::string& name, std::int64_t number) {
  const std::size_t fields = size_field == 1 ? 5 : 3;
  std::vector<std::size_t> tabs;
  for (std::size_t at = line.find('\t'); at != std::string_view::npos;
       at = line.find('\t', at + 1)) {
    tabs.push_back(at);
  }
  if (tabs.size() != fields - 1) {
    refuse(name, number,
           size_field == 1
               ? "is no TSV line of korvex: group, size, density, query and members, tab-separated"
               : "is no TSV line of korvex: size, density and members, tab-separated");
  }
  add_names(line.substr(tabs.back() + 1), numbering, name, number);
  const std::size_t begin = size_field == 0 ? 0 : tabs[size_field - 1] + 1;
  if (size_value(line.substr(begin, tabs[size_field] - begin)) != numbering.end_group()) {
    refuse(name, number, "gives a size that is not the count of its members");
  }
}

// The members of a JSON line of korvex, {"size":N,"density":D,"members":[...]}: each string
// (kept as written, escapes and all, as korvex writes one name one way) or number added.
void add_json_line(std::string_view line, Numbering& numbering, const std::string& name,
                   std::int64_t number) {
  // {"group":K,"size":N,...} as korvex writes it, or {"size":N,...} as it wrote it before. A
  // quote inside a name is escaped, so the keys found are korvex's own.
  constexpr std::string_view group_key = "{\"group\":";
  constexpr std::string_view size_key = "\"size\":";
  constexpr std::string_view members_key = ",\"members\":[";
  const std::size_t members = line.find(members_key);
  std::size_t size_at = std::string_view::npos;
  if (line.starts_with(group_key)) {
    const std::size_t comma = line.find(',');
    if (comma != std::string_view::npos && line.substr(comma + 1).starts_with(size_key)) {
      size_at = comma + 1 + size_key.size();
    }
  } else if (line.starts_with("{") && line.substr(1).starts_with(size_key)) {
    size_at = 1 + size_key.size();
  }
  if (size_at == std::string_view::npos || members == std::string_view::npos ||
      !line.ends_with("]}")) {
    refuse(name, number, R"(is no JSON line of korvex: {"group":...,"size":...,"members":[...]})");
  }
  const std::size_t comma = line.find(',', size_at);
  const std::int64_t size = size_value(line.substr(size_at, comma - size_at));
  std::string_view rest = line.substr(members + members_key.size());
  rest.remove_suffix(2);
  while (!rest.empty()) {
    std::size_t end = 0;
    if (rest.front() == '"') {
      end = 1;
      while (end < rest.size() && rest[end] != '"') {
        end += rest[end] == '\\' ? 2 : 1;
      }
      if (end >= rest.size()) {
        refuse(name, number, "holds a member name without its closing quote");
      }
      ++end;
    } else {
      end = std::min(rest.find(','), rest.size());
    }
    if (end == 0 || (end < rest.size() && rest[end] != ',') || end + 1 == rest.size()) {
      refuse(name, number, "holds a member list out of korvex's JSON form");
    }
    numbering.add(rest.substr(0, end));
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  const std::int64_t count = numbering.end_group();
  if (count == 0) {
    refuse(name, number, "has no members");
  }
  if (size != count) {
    refuse(name, number, "gives a size that is not the count of its members");
  }
}

// Reads all of file, named name in messages.
std::vector<char> read_all(std::FILE* file, const std::string& name) {
  std::vector<char> bytes;
  constexpr std::size_t block = std::size_t{1} << 20;
  for (;;) {
    const std::size_t size = bytes.size();
    bytes.resize(size + block);
    const std::size_t got = std::fread(bytes.data() + size, 1, block, file);
    bytes.resize(size + got);
    if (got < block) {
      if (std::ferror(file) != 0) {
        common::fail_system(1, "Error reading \"" + name + "\"", errno != 0 ? errno : EIO);
      }
      return bytes;
    }
  }
}

struct FileCloser {
  void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};

}  // namespace

FileFormat detect_file_format(std::string_view head) {
  const std::string_view line = first_line(head);
  if (line == tsv_header || line == tsv_header_without_group) {
    return FileFormat::tsv;
  }
  if (line.starts_with('{')) {
    return FileFormat::jsonl;
  }
  bool name_byte = false;
  for (const char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      return FileFormat::numbers;  // a control byte: no name korvex writes in a first line
    }
    name_byte = name_byte || (c != ' ' && (c < '0' || c > '9'));
  }
  return name_byte ? FileFormat::labels : FileFormat::numbers;
}

std::vector<char> numbered_groups(std::string_view text, FileFormat format,
                                  const std::string& name) {
  Numbering numbering(text, name);
  std::int64_t number = 0;
  std::size_t size_field = 0;  // the TSV field of the size, set by the header line
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    if (format == FileFormat::tsv && number == 1) {
      if (line != tsv_header && line != tsv_header_without_group) {
        refuse(name, number,
               "is not the TSV header of korvex, group, size, density, query and members");
      }
      size_field = tsv_size_field(line);
      continue;
    }
    if (format == FileFormat::tsv) {
      add_tsv_line(line, size_field, numbering, name, number);
    } else if (format == FileFormat::jsonl) {
      add_json_line(line, numbering, name, number);
    } else {
      add_names(line, numbering, name, number);
      (void)numbering.end_group();
    }
  }
  return numbering.take();
}

void open_korvex_output(CliqueFile& file, const std::string& path, FileFormat format) {
  const bool standard_input = path == "-";
  if (!standard_input && format == FileFormat::numbers) {
    open_clique_file(file, path);
    return;
  }
  const std::string name = standard_input ? "standard input" : path;
  std::vector<char> bytes;
  if (standard_input) {
    bytes = read_all(stdin, name);
  } else {
    std::unique_ptr<std::FILE, FileCloser> in(std::fopen(path.c_str(), "rb"));
    if (!in) {
      common::fail_system(1, "Unable to open clique file \"" + path + "\"");
    }
    // A pipe or a FIFO cannot be opened a second time: it is read once, here, and its format
    // told from the bytes read.
    struct stat status {};
    const bool regular = ::fstat(::fileno(in.get()), &status) == 0 && S_ISREG(status.st_mode);
    if (format == FileFormat::automatic && regular) {
      char head[4096];
      const std::size_t got = std::fread(head, 1, sizeof head, in.get());
      if (std::ferror(in.get()) != 0) {
        common::fail_system(1, "Error reading \"" + path + "\"", errno != 0 ? errno : EIO);
      }
      format = detect_file_format(std::string_view(head, got));
      if (format == FileFormat::numbers) {
        open_clique_file(file, path);  // read by its path, three times, as always
        return;
      }
      std::rewind(in.get());
    }
    bytes = read_all(in.get(), name);
  }
  const std::string_view text(bytes.data(), bytes.size());
  if (format == FileFormat::automatic) {
    format = detect_file_format(text);
  }
  if (format != FileFormat::numbers) {
    bytes = numbered_groups(text, format, name);
  }
  file.line = 0;
  if (!file.in.open_bytes(std::move(bytes), name)) {
    common::fail_system(1, "Unable to read clique file \"" + name + "\"");
  }
}

}  // namespace tarnic
