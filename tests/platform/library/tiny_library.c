/* A small shared object for the loader tests, with padding so that its data segment is
   large enough to cut in the middle. */
static const char padding[65536] = {1};
int tiny_answer(void) {
  return 42 + padding[0] - 1;
}
