/*
 * Turns fixture text into ordered sections of trimmed lines, answers keyed questions about them
 * and writes them back. Parse fills sections_, and the keyed calls search it afresh each time, so
 * a line changed through Lines shows at the next Find. Get, Int and Flag go through Find, which
 * unescapes the value; Set is the counterpart, which escapes it. Comments and blank lines are
 * dropped in Parse, so a saved file no longer has them.
 */
#include "fixture.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "wire.h"

namespace tsim {

namespace {
// A trailing carriage return goes too, so a file with CRLF line ends parses like one with plain
// newlines.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}
// Splits a keyed line into key and value.
std::pair<std::string_view, std::string_view> KeyValue(std::string_view line) {
  line = Trim(line);
  std::size_t sp = line.find_first_of(" \t");
  // A key that stands alone has an empty value: Find then returns an empty string, not nullopt,
  // and Flag falls back to its default.
  if (sp == std::string_view::npos) return {line, {}};
  return {line.substr(0, sp), Trim(line.substr(sp + 1))};
}
}  // namespace

std::string Unescape(std::string_view v) {
  std::string out;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i] != '\\' || i + 1 >= v.size()) {
      out += v[i];
      continue;
    }
    char c = v[++i];
    switch (c) {
      case 't': out += '\t'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 's': out += ' '; break;
      case '\\': out += '\\'; break;
      case 'x':
        // Both hex digits must be there: \x41 gives "A". Otherwise the backslash and the x stay as
        // text and the scan goes on right behind them.
        if (i + 2 < v.size()) {
          auto b = ParseHex(v.substr(i + 1, 2));
          if (b && b->size() == 1) {
            out += static_cast<char>((*b)[0]);
            i += 2;
            break;
          }
        }
        out += "\\x";
        break;
      default: out += '\\'; out += c; break;
    }
  }
  return out;
}

std::string Escape(std::string_view raw) {
  std::string out;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(raw[i]);
    // Parse and KeyValue trim the ends of a value, so a space there survives only as \s. Inner
    // spaces stay as they are.
    bool edgeSpace = c == ' ' && (i == 0 || i + 1 == raw.size());
    if (c == '\\') out += "\\\\";
    else if (edgeSpace) out += "\\s";
    else if (c < 0x20 || c >= 0x7F) {
      char b[8];
      std::snprintf(b, sizeof b, "\\x%02X", c);
      out += b;
    } else out += static_cast<char>(c);
  }
  return out;
}

bool Fixture::Parse(std::string_view text, std::string& error) {
  sections_.clear();
  // The profile is section 0 from the start, so lines before any header have a place to go.
  sections_.emplace_back("profile", std::vector<std::string>{});
  std::size_t current = 0;
  std::size_t lineNo = 0;
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    ++lineNo;
    std::string_view t = Trim(line);
    if (t.empty() || t.front() == '#') continue;
    if (t.front() == '[') {
      if (t.back() != ']' || t.size() < 3) {
        error = "line " + std::to_string(lineNo) + ": bad section header";
        return false;
      }
      std::string name(t.substr(1, t.size() - 2));
      // The size stands for "not found". A header seen before reopens its section, and the lines
      // that follow are added to it.
      current = sections_.size();
      for (std::size_t i = 0; i < sections_.size(); ++i)
        if (sections_[i].first == name) current = i;
      if (current == sections_.size()) sections_.emplace_back(name, std::vector<std::string>{});
      continue;
    }
    sections_[current].second.emplace_back(t);
  }
  return true;
}

bool Fixture::Load(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return Parse(ss.str(), error);
}

std::string Fixture::Text() const {
  std::string s;
  for (const auto& [name, lines] : sections_) {
    s += "[" + name + "]\n";
    for (const auto& l : lines) s += l + "\n";
  }
  return s;
}

bool Fixture::Save(const std::string& path) const {
  std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << Text();
    if (!out) return false;
  }
  // The text went to a temporary file first, so a failed write leaves the old fixture in place.
  // The block above has closed the stream by now.
  return std::rename(tmp.c_str(), path.c_str()) == 0;
}

const std::vector<std::string>* Fixture::FindLines(std::string_view section) const {
  for (const auto& s : sections_)
    if (s.first == section) return &s.second;
  return nullptr;
}

// Creates a missing section. The reference holds only until another section is added, because
// sections_ may then move its elements.
std::vector<std::string>& Fixture::Lines(std::string_view section) {
  for (auto& s : sections_)
    if (s.first == section) return s.second;
  sections_.emplace_back(std::string(section), std::vector<std::string>{});
  return sections_.back().second;
}

std::optional<std::string> Fixture::Find(std::string_view key, std::string_view section) const {
  const auto* lines = FindLines(section);
  if (!lines) return std::nullopt;
  for (const auto& l : *lines) {
    auto [k, v] = KeyValue(l);
    if (k == key) return Unescape(v);
  }
  return std::nullopt;
}

std::string Fixture::Get(std::string_view key, std::string_view def, std::string_view section) const {
  auto v = Find(key, section);
  return v ? *v : std::string(def);
}

long long Fixture::Int(std::string_view key, long long def, std::string_view section) const {
  auto v = Find(key, section);
  if (!v) return def;
  auto n = ParseNumber(*v);
  return n ? *n : def;
}

bool Fixture::Flag(std::string_view key, bool def, std::string_view section) const {
  auto v = Find(key, section);
  if (!v || v->empty()) return def;
  // The first character alone decides: "yes" and "true" are set, other text such as "on" is not.
  char c = (*v)[0];
  return c == '1' || c == 'y' || c == 'Y' || c == 't' || c == 'T';
}

void Fixture::Set(std::string_view key, std::string_view value, std::string_view section) {
  auto& lines = Lines(section);
  std::string line = std::string(key) + " " + Escape(value);
  // Only the first line with the key is replaced, which is also the one Find reads.
  for (auto& l : lines) {
    if (KeyValue(l).first == key) {
      l = line;
      return;
    }
  }
  lines.push_back(line);
}

}  // namespace tsim
