/*
 * Cuts an address into views without copying, so the text passed in must outlive the results.
 */
#include "core/url_parts.h"

UrlParts split_url(std::string_view url) {
  UrlParts parts;
  std::string_view rest = url;
  const size_t colon = url.find("://");
  if (colon != std::string_view::npos && colon > 0 &&
      url.substr(0, colon).find_first_not_of(
          "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+.-") ==
          std::string_view::npos) {
    parts.scheme = url.substr(0, colon);
    rest.remove_prefix(colon + 3);
  } else if (rest.starts_with("//")) {
    rest.remove_prefix(2);
  } else if (rest.starts_with("/")) {
    parts.path = rest;
    return parts;
  }
  const size_t end = rest.find_first_of("/?#");
  parts.authority = rest.substr(0, end);
  if (end != std::string_view::npos) parts.path = rest.substr(end);
  return parts;
}

std::string_view host_and_port(std::string_view authority) {
  // The last "@" ends the user, which may hold an "@" itself.
  const size_t at = authority.rfind('@');
  if (at != std::string_view::npos) authority.remove_prefix(at + 1);
  return authority;
}

std::string_view host_of_authority(std::string_view authority) {
  authority = host_and_port(authority);
  // Colons inside brackets mark no port. Without a "]", npos + 1 wraps to 0 and the host is empty.
  if (authority.starts_with("[")) return authority.substr(0, authority.find(']') + 1);
  return authority.substr(0, authority.find(':'));
}
