#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/page_language.hpp"

namespace qv {
namespace {

TEST(FallbackPageLanguage, ARealLanguageOnlyWhereTheCharacterTypeLocaleIsCOrPosix) {
  using Env = std::map<std::string, std::string>;
  struct Case {
    Env env;
    std::optional<std::string> language;
  };
  const std::vector<Case> cases{
      // No language at all: en-US.
      {{}, "en-US"},
      {{{"LANG", "C.UTF-8"}}, "en-US"},
      {{{"LANG", "C.utf8"}}, "en-US"},
      {{{"LANG", "C"}}, "en-US"},
      {{{"LANG", "POSIX"}}, "en-US"},
      {{{"LANG", ""}, {"LC_ALL", ""}}, "en-US"},
      {{{"LANG", "C.UTF-8"}, {"LANGUAGE", ""}}, "en-US"},
      {{{"LANG", "C.UTF-8"}, {"LANGUAGE", "C"}}, "en-US"},
      // LC_ALL overrides both the character type and the messages.
      {{{"LC_ALL", "C.UTF-8"}, {"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}}, "en-US"},
      // Only the character type is C: the language of messages, without codeset or modifier.
      {{{"LC_CTYPE", "C.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, "de-DE"},
      {{{"LANG", "C.UTF-8"}, {"LC_MESSAGES", "de_DE.UTF-8@euro"}}, "de-DE"},
      {{{"LANG", "C.UTF-8"}, {"LANGUAGE", "pt_BR:pt"}, {"LC_MESSAGES", "de_DE.UTF-8"}}, "pt-BR"},
      // The character-type locale names a language: WebKit's own choice stands.
      {{{"LANG", "de_DE.UTF-8"}}, std::nullopt},
      {{{"LC_ALL", "sr_RS.UTF-8@latin"}, {"LANG", "C.UTF-8"}}, std::nullopt},
      {{{"LC_CTYPE", "en_GB.UTF-8"}, {"LANG", "C.UTF-8"}}, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto lookup = [&](const char* name) -> const char* {
      const auto found = c.env.find(name);
      return found == c.env.end() ? nullptr : found->second.c_str();
    };
    std::string shown;
    for (const auto& [name, value] : c.env) shown += name + "=" + value + " ";
    EXPECT_EQ(fallbackPageLanguage(lookup), c.language) << shown;
  }
}

}  // namespace
}  // namespace qv
