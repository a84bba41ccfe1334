/* A helper program for the process tests: writes its arguments and its
   environment to "$TMPDIR/probe-child.out" as NUL-terminated texts (the
   argument count, the arguments, a "--" line, the environment entries), then
   exits with status 0. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

extern char** environ;

int main(int argc, char** argv) {
    char const* dir = getenv("TMPDIR");
    char path[4096];
    if (dir == NULL || strlen(dir) + 32 > sizeof path) return 2;
    snprintf(path, sizeof path, "%s/probe-child.out", dir);
    FILE* f = fopen(path, "wb");
    if (f == NULL) return 2;
    fprintf(f, "%d%c", argc, 0);
    for (int i = 0; i < argc; ++i) fprintf(f, "%s%c", argv[i], 0);
    fprintf(f, "--%c", 0);
    for (char** e = environ; *e != NULL; ++e) fprintf(f, "%s%c", *e, 0);
    return fclose(f) == 0 ? 0 : 2;
}
