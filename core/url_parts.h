#pragma once
// One reading of an address's parts, for every reader of a host, a port or a path.
#include <string_view>

struct UrlParts {
  std::string_view scheme;     // "http", "https"; empty when the address names none
  std::string_view authority;  // user, host and port: "a.example:8080"; empty for a path
  std::string_view path;       // the rest, from its "/", "?" or "#"; may be empty
};
// "scheme://" counts only at the start and made of letters, digits, "+", "." and "-"; an
// address beginning "//" has an authority and no scheme; one beginning "/" is a path; any
// other text before "/", "?" or "#" is the authority ("a.example:8080/x").
UrlParts split_url(std::string_view url);
// The host and port of an authority, without its user ("u@a.example:80" gives
// "a.example:80").
std::string_view host_and_port(std::string_view authority);
// The host of an authority, without user and port ("[::1]" keeps its brackets).
std::string_view host_of_authority(std::string_view authority);
