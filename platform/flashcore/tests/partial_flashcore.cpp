// A shared object with only the first of Flashcore's exports: the loader must refuse it.
extern "C" int InitDown(const char*, int, int* error, int) {
  if (error) *error = 0;
  return 1;
}
