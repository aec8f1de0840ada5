#pragma once
// What the rest of the program needs of site {3}: the song id inside a song address and
// the site's player page under the site address of [hosts] music3.
#include <string>
#include <string_view>

// "[hosts] music3" as a site address: scheme and host, no trailing "/".
std::string xiami_site_address();
// The text after "/song/" in the path of a song address, whatever its host and scheme;
// empty without one.
std::string xiami_song_id(std::string_view song_address);
// The page of the site's own player for a song address.
std::string xiami_player_page(std::string_view song_address);
