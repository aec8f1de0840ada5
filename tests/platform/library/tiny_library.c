/* A small shared object for the loader tests, with a fixed 64 KiB of initialised data so
   that its last loadable segment is large enough to cut in the middle in every build
   type. The padding is exported and writable: a static constant of which only one byte
   is read is folded away when optimising, and the file then shrinks to a few KiB. */
char tiny_padding[65536] = {1};
int tiny_answer(void) {
  return 42 + tiny_padding[0] - 1;
}
