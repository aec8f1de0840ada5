// Not built yet: the issue of downloads, saving and user lists fills these in. Until then
// they have no effect.
#include "userlists/user_lists.h"

void label7_feedback(int) {}
void end_transfers_for_exit() {}
