#pragma once
// The favourites window as the music category shows it, for the tests and benchmarks that
// change the song lists through the window's own commands.
#include <string>

#include "userlists/favourites.h"

class SongsWindow : public FavouritesWindow {
 public:
  explicit SongsWindow(int site = 1) : site_(site) {}
  int category() const override { return 5; }
  int site() const override { return site_; }
  std::string site_text() const override { return {}; }
  void select_site() override {}

 private:
  int site_;
};
