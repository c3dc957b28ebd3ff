#pragma once
#include <functional>
#include <optional>
#include <string>

namespace qv {

// The language the web view gives its pages when WebKit's own choice would be
// none: WebKit takes it from the character-type locale (LC_ALL, else LC_CTYPE,
// else LANG) and reports the C or POSIX locale with a codeset ("C.UTF-8", a
// bare root shell's or a build machine's) as the language "C", which makes
// Intl format for en-US-u-va-posix ("$ 20000"). Then the language of messages
// (LANGUAGE's first entry, else LC_ALL, LC_MESSAGES or LANG) is used when it
// names one, else en-US. Nothing when the character-type locale names a
// language: WebKit's choice stands.
std::optional<std::string> fallbackPageLanguage(const std::function<const char*(const char*)>& getenv);

}  // namespace qv
