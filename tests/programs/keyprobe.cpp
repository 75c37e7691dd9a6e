// A host program for the keyboard tests: it asks KeyReady and GetKey as a
// frame loop would and prints what it got, one line each.
//   keyprobe          "headless 0|1", then "key N" for each ready key,
//                     until three KeyReady calls in a row find none ("none")
//   keyprobe wait     prints "polling" after a KeyReady that found nothing,
//                     then asks again every 10 ms (up to 5 s) until a key is
//                     ready and prints "key N"
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "pc.h"

int main(int argc, char **argv) {
  if (argc > 1 && strcmp(argv[1], "wait") == 0) {
    if (pc::KeyReady()) {
      printf("ready at once\n");
      return 1;
    }
    printf("polling\n");
    fflush(stdout);
    for (int i = 0; i < 500; ++i) {
      if (pc::KeyReady()) {
        printf("key %d\n", pc::GetKey());
        return 0;
      }
      usleep(10000);
    }
    printf("no key\n");
    return 1;
  }
  printf("headless %d\n", pc::Headless() ? 1 : 0);
  for (int misses = 0; misses < 3;) {
    if (pc::KeyReady()) {
      printf("key %d\n", pc::GetKey());
      misses = 0;
    } else {
      printf("none\n");
      ++misses;
    }
  }
  return 0;
}
