#include "core/page_language.hpp"

#include <initializer_list>
#include <regex>
#include <string_view>

namespace qv {

namespace {

// The first of the variables that is set and not empty, as POSIX reads them.
std::string firstSet(const std::function<const char*(const char*)>& getenv, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (const char* value = getenv(name); value && *value) return value;
  return {};
}

// "de_DE.UTF-8@euro" as a language tag ("de-DE"); nothing for C, POSIX or what names no language.
std::optional<std::string> languageTag(std::string_view locale) {
  locale = locale.substr(0, locale.find_first_of(".@"));
  std::string tag(locale);
  for (char& c : tag)
    if (c == '_') c = '-';
  static const std::regex kTag("[A-Za-z]{2,3}(-[A-Za-z0-9]{2,8})?");
  if (!std::regex_match(tag, kTag)) return std::nullopt;
  return tag;
}

}  // namespace

std::optional<std::string> fallbackPageLanguage(const std::function<const char*(const char*)>& getenv) {
  if (languageTag(firstSet(getenv, {"LC_ALL", "LC_CTYPE", "LANG"}))) return std::nullopt;
  std::string messages = firstSet(getenv, {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"});
  messages = messages.substr(0, messages.find(':'));
  return languageTag(messages).value_or("en-US");
}

}  // namespace qv
