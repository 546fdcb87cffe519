// The fixture file of a simulated device: its profile (what the device is)
// and its state (what it holds), in sections of text lines.
//
//   # comment
//   [profile]
//   type 116
//   unique ABC12345678
//   [goods]
//   ...
//
// Lines before the first section belong to [profile].  A keyed section holds
// "key value" lines; other sections hold free lines that their handlers read.
// Values may carry \xHH, \t, \n, \r, \s (space) and \\ escapes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tsim {

class Fixture {
 public:
  bool Parse(std::string_view text, std::string& error);
  bool Load(const std::string& path, std::string& error);
  std::string Text() const;
  bool Save(const std::string& path) const;

  // Keyed access; the section defaults to the profile.
  std::optional<std::string> Find(std::string_view key, std::string_view section = "profile") const;
  std::string Get(std::string_view key, std::string_view def = "",
                  std::string_view section = "profile") const;
  long long Int(std::string_view key, long long def, std::string_view section = "profile") const;
  bool Flag(std::string_view key, bool def, std::string_view section = "profile") const;
  void Set(std::string_view key, std::string_view value, std::string_view section = "profile");

  std::vector<std::string>& Lines(std::string_view section);
  const std::vector<std::string>* FindLines(std::string_view section) const;

 private:
  std::vector<std::pair<std::string, std::vector<std::string>>> sections_;
};

std::string Unescape(std::string_view value);
std::string Escape(std::string_view raw);

}  // namespace tsim
