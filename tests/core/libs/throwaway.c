/* A library that exists only in the test build tree. */
int gx_throwaway_answer(void) { return 42; }
