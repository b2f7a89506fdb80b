/* Times programs the same way for every side of a comparison, outside any
 * interpreter: each run is posix_spawn to wait4, its standard output
 * created or emptied by the child (inside the timing, as a program opening
 * its own output does), standard input and error /dev/null.
 *
 *   spawn_timer RUNS K  OUT_1 ARGC_1 ARGV_1...  ...  OUT_K ARGC_K ARGV_K...
 *
 * OUT "-" is /dev/null. Each of RUNS rounds runs the K commands in turn
 * (in reverse order every other round, so none is always first) and prints
 * one line: for each command "nanoseconds exit_status peak_rss_kib
 * tree_cpu_ns own_cpu_ns". The tree's processor time is wait4's (the
 * program and every child it waited for, user and system); its own is
 * read from /proc/PID/schedstat while it is a zombie, before it is reaped
 * (-1 where the system does not say). */
#define _GNU_SOURCE
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

struct command {
  const char* out;
  char** argv;
};

static long long now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

/* The processor time the ended, not yet reaped, process `pid` used
 * itself (its main thread), in nanoseconds; -1 when unknown. */
static long long ownTime(pid_t pid) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/schedstat", (int)pid);
  FILE* in = fopen(path, "r");
  if (!in) return -1;
  long long ns = -1;
  if (fscanf(in, "%lld", &ns) != 1) ns = -1;
  fclose(in);
  return ns;
}

static void run(const struct command* c, long long* ns, int* status, long* rss, long long* cpu,
                long long* own) {
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  const int toNull = c->out[0] == '-' && c->out[1] == 0;
  posix_spawn_file_actions_addopen(&files, 1, toNull ? "/dev/null" : c->out,
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  const long long start = now();
  pid_t child;
  if (posix_spawnp(&child, c->argv[0], &files, NULL, c->argv, environ) != 0) {
    perror(c->argv[0]);
    exit(2);
  }
  siginfo_t ended;
  if (waitid(P_PID, (id_t)child, &ended, WEXITED | WNOWAIT) != 0) {
    perror("waitid");
    exit(2);
  }
  const long long endedAt = now();
  *own = ownTime(child);
  int wstatus = 0;
  struct rusage usage;
  if (wait4(child, &wstatus, 0, &usage) != child) {
    perror("wait4");
    exit(2);
  }
  *ns = endedAt - start;
  *cpu = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000000LL +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1000LL;
  posix_spawn_file_actions_destroy(&files);
  *status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  *rss = usage.ru_maxrss;
}

int main(int argc, char** argv) {
  if (argc < 3) return 64;
  const int runs = atoi(argv[1]);
  const int k = atoi(argv[2]);
  struct command* commands = calloc((size_t)k, sizeof *commands);
  int at = 3;
  for (int i = 0; i < k; ++i) {
    if (at + 2 > argc) return 64;
    commands[i].out = argv[at];
    const int n = atoi(argv[at + 1]);
    at += 2;
    if (n < 1 || at + n > argc) return 64;
    commands[i].argv = calloc((size_t)n + 1, sizeof(char*));
    for (int j = 0; j < n; ++j) commands[i].argv[j] = argv[at + j];
    at += n;
  }
  long long* ns = calloc((size_t)k, sizeof *ns);
  int* status = calloc((size_t)k, sizeof *status);
  long* rss = calloc((size_t)k, sizeof *rss);
  long long* cpu = calloc((size_t)k, sizeof *cpu);
  long long* own = calloc((size_t)k, sizeof *own);
  for (int r = 0; r < runs; ++r) {
    for (int i = 0; i < k; ++i) {
      const int c = r % 2 ? k - 1 - i : i;
      run(&commands[c], &ns[c], &status[c], &rss[c], &cpu[c], &own[c]);
    }
    for (int i = 0; i < k; ++i) printf("%s%lld %d %ld %lld %lld", i ? " " : "", ns[i], status[i], rss[i], cpu[i], own[i]);
    printf("\n");
  }
  return 0;
}
