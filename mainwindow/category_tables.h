#pragma once
// What choosing a category sets up beside its sites: the captions of the input area, which
// inputs are enabled, the search options of the web sites, and the captions and visibility
// of the list menu's items.
class MainWindow;

void apply_category_controls(MainWindow& window, int category);
