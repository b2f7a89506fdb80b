// Linked into the throw-checking copies of the programs (CMakeLists.txt
// here), with every call of __cxa_throw, the C++ library's own included,
// routed through it by the linker: each exception thrown is written as a
// line "PROGRAM TYPE" to the file that QZ_THROW_LOG names, then thrown as
// ever. Without QZ_THROW_LOG the copies behave exactly as the programs.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <typeinfo>

extern "C" {

[[noreturn]] void __real___cxa_throw(void* thrown, std::type_info* type, void (*destroy)(void*));

[[noreturn]] void __wrap___cxa_throw(void* thrown, std::type_info* type, void (*destroy)(void*)) {
  const int savedErrno = errno;
  if (const char* log = std::getenv("QZ_THROW_LOG"); log && *log) {
    const int fd = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) {
      char line[512];
      std::size_t length = 0;
      const char* parts[] = {program_invocation_short_name, " ", type ? type->name() : "?", "\n"};
      for (const char* part : parts)
        for (; *part && length < sizeof line; ++part) line[length++] = *part;
      if (::write(fd, line, length) < 0) {
        // Nothing to be done: the throw goes ahead.
      }
      ::close(fd);
    }
  }
  errno = savedErrno;
  __real___cxa_throw(thrown, type, destroy);
}

}  // extern "C"
