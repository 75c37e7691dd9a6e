/* Counts the instructions QEMU reports executing (-singlestep -d exec,nochain:
   one "Trace" line per instruction, its linear address second in the
   brackets) that lie in the program's segment, by offset; the rest as one
   count. Reads the log on standard input, writes "other N" and then
   "OFFSET N" lines (hexadecimal offset) to the file named. With a third
   argument, an offset, also a "mark N" line each time that offset runs:
   the program's instructions since the one before (a frame's, where the
   offset is a function called once a frame). */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static unsigned long long Counts[0x10000];

int main(int argc, char **argv) {
  if (argc != 3 && argc != 4) {
    fprintf(stderr, "usage: pccount SEGMENT-BASE OUT [MARK]\n");
    return 2;
  }
  const unsigned long Base = strtoul(argv[1], NULL, 0);
  const long Mark = argc == 4 ? (long)strtoul(argv[3], NULL, 0) : -1;
  char Line[512];
  unsigned long long Other = 0, Since = 0, Marks[4096];
  unsigned Marked = 0;
  while (fgets(Line, sizeof Line, stdin)) {
    const char *p = strchr(Line, '[');
    if (p == NULL || (p = strchr(p, '/')) == NULL) continue;
    const unsigned long At = strtoul(p + 1, NULL, 16);
    if (At >= Base && At < Base + 0x10000) {
      ++Counts[At - Base];
      ++Since;
      if ((long)(At - Base) == Mark) {
        if (Marked < sizeof Marks / sizeof Marks[0]) Marks[Marked++] = Since;
        Since = 0;
      }
    } else
      ++Other;
  }
  FILE *Out = fopen(argv[2], "w");
  if (Out == NULL) {
    perror(argv[2]);
    return 1;
  }
  fprintf(Out, "other %llu\n", Other);
  for (unsigned i = 0; i < Marked; ++i) fprintf(Out, "mark %llu\n", Marks[i]);
  for (unsigned i = 0; i < 0x10000; ++i)
    if (Counts[i]) fprintf(Out, "%x %llu\n", i, Counts[i]);
  return fclose(Out) == 0 ? 0 : 1;
}
