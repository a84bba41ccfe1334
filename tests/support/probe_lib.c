/* A small shared library for the dynamic-loader tests. */
int qv_probe_answer(void) { return 42; }
