// Loaded into a child process with LD_PRELOAD. The first read() of the file that TOVIK_CUT_FILE
// names first cuts that file to half its size, as another program truncating it while it is
// read would: the reader sees a file that is shorter than when it was opened.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isTheFile(int fd, const char* target) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[4096];
    const ssize_t length = ::readlink(link, path, sizeof path - 1);
    if (length <= 0)
        return false;
    path[length] = '\0';
    return std::strcmp(path, target) == 0;
}

} // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
    using Read = ssize_t (*)(int, void*, size_t);
    static const Read real = reinterpret_cast<Read>(::dlsym(RTLD_NEXT, "read"));
    static bool cut = false;
    const char* target = std::getenv("TOVIK_CUT_FILE");
    if (!cut && target && isTheFile(fd, target)) {
        cut = true;
        struct stat info {};
        if (::stat(target, &info) == 0)
            (void)::truncate(target, info.st_size / 2);
    }
    return real(fd, buffer, count);
}
