/*
 * Turns resource names into paths and reads whole files. A read by name goes through resolve,
 * which tries the root and then the search paths, and then through readWhole, the one loop that
 * talks to the system; readWholeFile enters that loop directly with a path. Failures travel up as
 * errno values, and only the reads by name turn them into a log line and an empty optional. The
 * root and search paths are shared through the single Files object.
 */
#include "engine/base/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/base/log.h"

namespace ke {
namespace {

std::string defaultRoot() {
    // A variable that is set but empty counts as unset.
    if (const char* root = std::getenv("KE_RES_ROOT"); root && *root) {
        return root;
    }
#ifdef KE_DEFAULT_RES_ROOT
    return KE_DEFAULT_RES_ROOT;
#else
    return ".";
#endif
}

std::string withoutTrailingSlashes(std::string path) {
    // A last single slash is kept, so that "/" does not become an empty path.
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

std::string join(const std::string& folder, const std::string& name) {
    // Without this case an empty folder would turn "a.png" into the absolute path "/a.png".
    if (folder.empty()) {
        return name;
    }
    if (folder.back() == '/') {
        return folder + name;
    }
    return folder + '/' + name;
}

bool isRegularFile(const std::string& path) {
    // stat follows symbolic links, so a link to a file passes, while a folder with the wanted name
    // does not and the search goes on.
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Reads the whole file at path into out; on failure returns the errno that says why.
template <class Bytes>
int readWhole(const std::string& path, Bytes& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        // Kept before close, which may set errno itself.
        const int error = errno;
        ::close(fd);
        return error;
    }
    out.clear();
    out.resize(static_cast<size_t>(std::max<off_t>(info.st_size, 0)));
    size_t filled = 0;
    // Only a read of 0 bytes ends the loop well. For a 100-byte file the first read fills the
    // buffer, which then grows to 4196 bytes; the second read returns 0 and the last resize cuts
    // it back to 100. On an error out is left with whatever the buffer held.
    for (;;) {
        if (filled == out.size()) {
            // The file may have grown since fstat, or report no size at all (a pipe, /proc).
            out.resize(out.size() + 4096);
        }
        const ssize_t got = ::read(fd, out.data() + filled, out.size() - filled);
        if (got < 0) {
            // A signal broke in before any byte was read; the same read is tried again.
            if (errno == EINTR) {
                continue;
            }
            const int error = errno;
            ::close(fd);
            return error;
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<size_t>(got);
    }
    ::close(fd);
    out.resize(filled);
    return 0;
}

template <class Bytes>
std::optional<Bytes> readFile(const Files& files, const std::string& name) {
    const std::string path = files.resolve(name);
    if (path.empty()) {
        log("%s: file not found", name.c_str());
        return std::nullopt;
    }
    Bytes bytes;
    if (const int error = readWhole(path, bytes); error != 0) {
        log("%s: cannot read: %s", path.c_str(), std::strerror(error));
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

int readWholeFile(const std::string& path, std::string& out) {
    return readWhole(path, out);
}

int readWholeFile(const std::string& path, std::vector<uint8_t>& out) {
    return readWhole(path, out);
}

Files& Files::get() {
    static Files files = [] {
        Files made;
        made.root_ = withoutTrailingSlashes(defaultRoot());
        return made;
    }();
    return files;
}

void Files::setRoot(const std::string& root) {
    root_ = withoutTrailingSlashes(root);
}

void Files::addSearchPath(const std::string& path) {
    // Trimmed before the comparison, so "res/" and "res" count as one path.
    std::string clean = withoutTrailingSlashes(path);
    // Each launch adds the game's paths again; a second copy would only slow every look-up.
    if (std::find(searchPaths_.begin(), searchPaths_.end(), clean) == searchPaths_.end()) {
        searchPaths_.push_back(std::move(clean));
    }
}

void Files::setSearchPaths(std::vector<std::string> paths) {
    searchPaths_.clear();
    // Going through addSearchPath gives the list the same trimming, and a path named twice keeps
    // its first place in the order.
    for (const std::string& path : paths) {
        addSearchPath(path);
    }
}

std::string Files::resolve(const std::string& name) const {
    if (name.empty()) {
        return {};
    }
    if (name.front() == '/') {
        return isRegularFile(name) ? name : std::string();
    }
    std::string candidate = join(root_, name);
    if (isRegularFile(candidate)) {
        return candidate;
    }
    for (const std::string& searchPath : searchPaths_) {
        // An absolute search path stands by itself; any other is taken from the root at look-up
        // time, so a later setRoot moves it too.
        const bool absolute = !searchPath.empty() && searchPath.front() == '/';
        candidate = join(absolute ? searchPath : join(root_, searchPath), name);
        if (isRegularFile(candidate)) {
            return candidate;
        }
    }
    return {};
}

std::optional<std::vector<uint8_t>> Files::readBytes(const std::string& name) const {
    return readFile<std::vector<uint8_t>>(*this, name);
}

std::optional<std::string> Files::readText(const std::string& name) const {
    return readFile<std::string>(*this, name);
}

}  // namespace ke
