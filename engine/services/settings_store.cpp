/*
 * Keeps the settings as a map in memory and writes the whole map to one checksummed file when a
 * setter or remove() changes it. open() comes first: it settles path_ and loads the values, and
 * while path_ is empty save() does nothing. A save fills a ".tmp" file and renames it over the
 * store, so a write that is cut off leaves the last whole store in place. A store that cannot be
 * read or parsed is moved aside, not overwritten. serialise() and StoreParser must agree on the
 * format byte for byte.
 */
#include "engine/services/settings_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/files.h"
#include "engine/base/log.h"

namespace ke {
namespace {

// The parser compares the whole line, number included, so changing it makes every existing store
// unreadable.
constexpr std::string_view kHeader = "KSTORE 1\n";
// Cannot be taken for a record, since a record has a space right after its one-letter type.
constexpr std::string_view kEnd = "END ";

// The common CRC-32 in its reflected form, as zlib computes it: "123456789" gives cbf43926. The
// table is built once, on the first call.
uint32_t crc32(std::string_view bytes) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> made{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            made[n] = c;
        }
        return made;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (char byte : bytes) {
        // The low byte picks a table entry that stands for eight single-bit steps done at once.
        crc = table[(crc ^ static_cast<uint8_t>(byte)) & 0xFFu] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

void appendNumber(std::string& out, uint64_t number) {
    out += std::to_string(number);
}

// The length in bytes comes first, so a text may hold spaces, colons or line ends without any
// escaping: "a b" is written as "3:a b".
void appendText(std::string& out, std::string_view text) {
    appendNumber(out, text.size());
    out += ':';
    out += text;
}

// Reads the store's records one by one; every method returns false at the first fault and leaves
// its name in fault_.
class StoreParser {
  public:
    // Keeps a view only, so the bytes must outlive the parser.
    explicit StoreParser(std::string_view bytes) : bytes_(bytes) {}

    // Reads the header, the records up to the end marker, then the count and the checksum. A store
    // with one integer is "KSTORE 1\n", "i 5:level 3\n" and "END 1 " with eight hex digits and a
    // line end. Nothing is returned unless all of it holds.
    std::optional<ValueMap> run() {
        if (bytes_.substr(0, kHeader.size()) != kHeader) {
            return failed("not a settings store (bad header)");
        }
        at_ = kHeader.size();
        ValueMap values;
        size_t records = 0;
        while (true) {
            if (at_ >= bytes_.size()) {
                return failed("truncated (no end marker)");
            }
            if (bytes_.substr(at_, kEnd.size()) == kEnd) {
                break;
            }
            std::string key;
            Value value;
            if (!record(key, value)) {
                return std::nullopt;
            }
            // serialise() writes from a map and so never repeats a key; a repeated one means the
            // file was not written by it.
            if (!values.emplace(std::move(key), std::move(value)).second) {
                return failed("a key appears twice");
            }
            ++records;
        }
        // Covers everything before the marker, just as serialise() computes it. The count lies
        // outside the checksum and is compared on its own.
        const uint32_t expected = crc32(bytes_.substr(0, at_));
        at_ += kEnd.size();
        uint64_t count = 0;
        if (!number(count) || !expect(' ')) {
            return failed("bad end marker");
        }
        if (count != records) {
            return failed("the end marker counts " + std::to_string(count) + " records, the file holds " +
                          std::to_string(records));
        }
        uint32_t checksum = 0;
        const char* hex = bytes_.data() + at_;
        // Keeps the parse within the buffer when fewer than eight bytes are left.
        const size_t hexSize = std::min<size_t>(8, bytes_.size() - at_);
        const auto parsed = std::from_chars(hex, hex + hexSize, checksum, 16);
        // Exactly eight digits are needed: with seven and a line end the parse stops early and the
        // store is refused.
        if (hexSize != 8 || parsed.ptr != hex + 8) {
            return failed("bad checksum text");
        }
        at_ += 8;
        if (!expect('\n') || at_ != bytes_.size()) {
            return failed("bytes after the end marker");
        }
        // Compared last, so that damage to the structure is reported by its more telling name.
        if (checksum != expected) {
            return failed("checksum mismatch");
        }
        return values;
    }

    const std::string& fault() const { return fault_; }

  private:
    std::nullopt_t failed(std::string fault) {
        // The first fault is the most exact one. Callers add their own while unwinding, as
        // record() does after text() has failed, and those are dropped.
        if (fault_.empty()) {
            fault_ = std::move(fault);
        }
        return std::nullopt;
    }

    bool fail(std::string fault) {
        failed(std::move(fault));
        return false;
    }

    // Moves on only when the character matches, so a failed test leaves the position where it was.
    bool expect(char c) {
        if (at_ < bytes_.size() && bytes_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    // A decimal count without sign, at most what the rest of the file could hold.
    bool number(uint64_t& out) {
        const char* begin = bytes_.data() + at_;
        const char* end = bytes_.data() + bytes_.size();
        if (begin == end || *begin < '0' || *begin > '9') {
            return false;
        }
        const auto parsed = std::from_chars(begin, end, out);
        if (parsed.ec != std::errc()) {
            return false;
        }
        at_ += static_cast<size_t>(parsed.ptr - begin);
        return true;
    }

    bool text(std::string& out) {
        uint64_t length = 0;
        if (!number(length) || !expect(':')) {
            return fail("bad text length at byte " + std::to_string(at_));
        }
        // Compared with what is left rather than by adding to at_, because a huge length could
        // make the sum wrap around.
        if (length > bytes_.size() - at_) {
            return fail("a text runs past the end of the file");
        }
        out.assign(bytes_.substr(at_, static_cast<size_t>(length)));
        at_ += static_cast<size_t>(length);
        return true;
    }

    // The rest of the line, which must end in '\n'.
    bool line(std::string_view& out) {
        const size_t end = bytes_.find('\n', at_);
        if (end == std::string_view::npos) {
            return fail("truncated record");
        }
        out = bytes_.substr(at_, end - at_);
        at_ = end + 1;
        return true;
    }

    // Whether text is one number that fits: the store never writes one beyond its type, so such a
    // number means the file is not what the store wrote.
    template <class Number>
    static bool wholeNumber(std::string_view text, Number& out) {
        // Both an error and unread characters refuse the text, so "12x" does not pass as 12.
        const auto parsed = std::from_chars(text.data(), text.data() + text.size(), out);
        return !text.empty() && parsed.ec == std::errc() && parsed.ptr == text.data() + text.size();
    }

    // Reads one record of the form type, space, key, space, content, line end. The caller must
    // have made sure that a byte is left, since the type is read without a check.
    bool record(std::string& key, Value& value) {
        const size_t start = at_;
        const char type = bytes_[at_++];
        if (!expect(' ') || !text(key) || !expect(' ')) {
            return fail("bad record at byte " + std::to_string(start));
        }
        std::string_view rest;
        switch (type) {
            case 'b':
                if (!line(rest) || (rest != "0" && rest != "1")) {
                    return fail("bad boolean for a key at byte " + std::to_string(start));
                }
                value = Value(rest == "1");
                return true;
            case 'i': {
                int64_t number = 0;
                if (!line(rest) || !wholeNumber(rest, number)) {
                    return fail("bad integer for a key at byte " + std::to_string(start));
                }
                value = Value(number);
                return true;
            }
            case 'f': {
                float number = 0.0f;
                if (!line(rest) || !wholeNumber(rest, number)) {
                    return fail("bad real for a key at byte " + std::to_string(start));
                }
                value = Value(number);
                return true;
            }
            // Texts end by their length and not at a line end as the other kinds do, so they may
            // run over several lines.
            case 's': {
                std::string content;
                if (!text(content) || !expect('\n')) {
                    return fail("bad text for a key at byte " + std::to_string(start));
                }
                value = Value(std::move(content));
                return true;
            }
            default:
                return fail("unknown record type at byte " + std::to_string(start));
        }
    }

    std::string_view bytes_;
    size_t at_ = 0;
    std::string fault_;
};

// Gives "." for "a", "/" for "/a" and "/x" for "/x/y". The results "." and "/" map to themselves,
// which is what ends the recursion in makeFolders().
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// mkdir -p; true when the folder exists afterwards.
bool makeFolders(const std::string& folder) {
    struct stat info;
    if (::stat(folder.c_str(), &info) == 0) {
        return S_ISDIR(info.st_mode);
    }
    const std::string parent = folderOf(folder);
    if (parent != folder && !makeFolders(parent)) {
        return false;
    }
    // EEXIST counts as success because the folder can appear after the test above, through another
    // process or through the recursion itself: for "a//b" the parent "a/" has already been made as
    // "a".
    return ::mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST;
}

// A single write may take just part of the bytes, so this goes on until none are left. On false,
// errno holds the reason for save() to log.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (put == 0) {
            // A write of nothing sets no errno, so one is set here for the log line.
            errno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(put));
    }
    return true;
}

// The file a path ends at once its symbolic links are followed, so that a save replaces the
// link's target and not the link (which would leave the target with the old values). A link
// to nothing yet ends at the file it names; a loop ends where it was found, with errno ELOOP.
std::string followLinks(const std::string& path) {
    constexpr int kMostLinks = 40;  // as the system allows when it opens a path
    std::string at = path;
    for (int hop = 0; hop < kMostLinks; ++hop) {
        struct stat info;
        // A path that does not exist also ends here, which is the normal case before the first
        // save.
        if (::lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return at;
        }
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(at.c_str(), target.data(), target.size());
        if (length < 0) {
            return at;
        }
        // readlink() adds no terminating NUL and returns the length instead.
        target.resize(static_cast<size_t>(length));
        // A relative target counts from the folder of the link: "/a/s" pointing to "../b/t" goes
        // on as "/a/../b/t".
        at = target.front() == '/' ? target : folderOf(at) + "/" + target;
    }
    // The empty result is what open() takes as failure, and it logs errno as the reason.
    errno = ELOOP;
    return {};
}

// Whether the player has marked the store as one not to be written: no write permission for
// anyone (which the superuser would otherwise ignore), or a file system that refuses writes.
bool isMarkedReadOnly(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) {
        return false;
    }
    // Needed because a rename asks for write permission on the folder and not on the file, so a
    // save would replace even a store with mode 0444.
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0;
}

// Moves a bad store out of the way under the first free "<path>.corrupt-<n>", so the next save
// cannot overwrite what the player had. Returns the new name, or empty when it could not move.
std::string keepAside(const std::string& path) {
    for (int n = 1; n < 10000; ++n) {
        const std::string aside = path + ".corrupt-" + std::to_string(n);
        struct stat info;
        // lstat() does not follow links, so a name held by a dangling link also counts as taken.
        if (::lstat(aside.c_str(), &info) == 0) {
            continue;
        }
        // With any other error it is unknown whether the name is free, and a rename could destroy
        // what is there.
        if (errno != ENOENT) {
            return {};
        }
        return ::rename(path.c_str(), aside.c_str()) == 0 ? aside : std::string();
    }
    return {};
}

}  // namespace

SettingsStore& SettingsStore::get() {
    static SettingsStore store;
    return store;
}

std::string SettingsStore::defaultPath() {
    std::string base;
    // A relative XDG_DATA_HOME is ignored, as the XDG rules ask; HOME comes next and the current
    // folder last.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/') {
        base = data;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::string(home) + "/.local/share";
    } else {
        base = ".";
    }
    return base + "/kestrine-k40/settings.kvs";
}

// Returns true when the store was loaded, does not exist yet, or path is empty for settings in
// memory only. False means that the values start out empty after a logged fault; the getters then
// give their defaults.
bool SettingsStore::open(const std::string& path) {
    close();
    if (path.empty()) {
        return true;
    }
    path_ = followLinks(path);
    if (path_.empty()) {
        log("%s: cannot follow its links to the settings store: %s; settings are kept in memory only",
            path.c_str(), std::strerror(errno));
        return false;
    }
    const std::string folder = folderOf(path_);
    if (!makeFolders(folder)) {
        log("%s: cannot create the settings folder: %s; settings are kept in memory only", folder.c_str(),
            std::strerror(errno));
        return false;
    }
    // Left by a write that was cut off; the store itself still holds the last whole save.
    ::unlink((path_ + ".tmp").c_str());

    std::string bytes;
    if (const int error = readWholeFile(path_, bytes); error != 0) {
        if (error == ENOENT) {
            return true;  // a fresh install
        }
        setAside(std::string("cannot read the settings store: ") + std::strerror(error));
        return false;
    }
    std::string fault;
    std::optional<ValueMap> values = parse(bytes, &fault);
    if (!values) {
        setAside("corrupt settings store (" + fault + ")");
        return false;
    }
    values_ = std::move(*values);
    if (isMarkedReadOnly(path_)) {
        // Replacing it would undo what the player chose; play on with the changes in memory.
        log("%s: the settings store may not be written; changes are kept in memory only", path_.c_str());
        readOnly_ = true;
    }
    return true;
}

// Called from open(), where close() has already emptied the values. After a successful move path_
// stays set, so the next save writes a new store under the old name.
void SettingsStore::setAside(const std::string& fault) {
    const std::string aside = keepAside(path_);
    if (aside.empty()) {
        // Saving now would overwrite the only copy of what the player had.
        log("%s: %s; could not move it aside (%s); starting from defaults, kept in memory only",
            path_.c_str(), fault.c_str(), std::strerror(errno));
        path_.clear();
        return;
    }
    log("%s: %s; kept as %s; starting from defaults", path_.c_str(), fault.c_str(), aside.c_str());
}

// Writes nothing: changes that a failed or refused save left in memory are lost here.
void SettingsStore::close() {
    path_.clear();
    values_.clear();
    dirty_ = false;
    readOnly_ = false;
}

// In this and the other getters the default stands in for a missing key only; a value stored as
// another kind goes through Value's conversion.
bool SettingsStore::getBool(std::string_view key, bool defaultValue) const {
    const auto found = values_.find(key);
    return found == values_.end() ? defaultValue : found->second.asBool();
}

int SettingsStore::getInt(std::string_view key, int defaultValue) const {
    const auto found = values_.find(key);
    return found == values_.end() ? defaultValue : found->second.asInt();
}

float SettingsStore::getFloat(std::string_view key, float defaultValue) const {
    const auto found = values_.find(key);
    return found == values_.end() ? defaultValue : found->second.asFloat();
}

std::string SettingsStore::getString(std::string_view key, const std::string& defaultValue) const {
    const auto found = values_.find(key);
    return found == values_.end() ? defaultValue : found->second.asString();
}

void SettingsStore::setBool(std::string_view key, bool value) {
    set(key, Value(value));
}
void SettingsStore::setInt(std::string_view key, int value) {
    set(key, Value(value));
}
void SettingsStore::setFloat(std::string_view key, float value) {
    set(key, Value(value));
}
void SettingsStore::setString(std::string_view key, std::string_view value) {
    set(key, Value(value));
}

void SettingsStore::remove(std::string_view key) {
    const auto found = values_.find(key);
    if (found == values_.end()) {
        return;
    }
    values_.erase(found);
    save();
}

void SettingsStore::set(std::string_view key, Value value) {
    const auto found = values_.find(key);
    if (found != values_.end()) {
        // While dirty_ is set, the file lacks some earlier change, so even an equal value goes on
        // to save() and gives the disk another try.
        if (found->second == value && !dirty_) {
            return;  // nothing changes on disk either
        }
        found->second = std::move(value);
    } else {
        values_.emplace(std::string(key), std::move(value));
    }
    save();
}

// Writes, flushes and closes the temporary file before renaming it. Renaming before the flush
// could leave an empty or partial store after a power cut.
void SettingsStore::save() {
    if (path_.empty()) {
        return;
    }
    if (readOnly_) {
        dirty_ = true;  // said once, when it was opened
        return;
    }
    const std::string bytes = serialise(values_);
    // Lies in the store's own folder, because a rename replaces a file in one step only within one
    // file system.
    const std::string temporary = path_ + ".tmp";
    const char* step = "create";
    int error = 0;
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = errno;
    } else {
        bool written = writeAll(fd, bytes);
        if (!written) {
            step = "write";
        } else if (::fsync(fd) != 0) {
            written = false;
            step = "flush";
        }
        // errno is taken before close(), which could overwrite it.
        if (!written) {
            error = errno;
        }
        // The file is closed in any case, but an error from closing counts only when nothing
        // failed earlier, so the log names the first cause.
        if (::close(fd) != 0 && written) {
            written = false;
            error = errno;
            step = "close";
        }
        if (written && ::rename(temporary.c_str(), path_.c_str()) != 0) {
            written = false;
            error = errno;
            step = "replace";
        }
        if (!written) {
            ::unlink(temporary.c_str());
        }
    }
    if (error != 0) {
        // Makes the next set() save even if its value is unchanged. The old store is still whole,
        // as the rename comes last.
        dirty_ = true;
        log("%s: cannot save the settings store (%s: %s); the change is kept in memory only", path_.c_str(),
            step, std::strerror(error));
        return;
    }
    // The rename itself must reach the disk, or a power cut could bring the old file back.
    const int folder = ::open(folderOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // If the folder cannot be opened the save still counts, because the new store is already in
    // place.
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    dirty_ = false;
}

// Writes the header, one record for each value in the map's order, and the end marker. parse() is
// its counterpart, so a change to either needs the other to follow.
std::string SettingsStore::serialise(const ValueMap& values) {
    std::string out(kHeader);
    size_t records = 0;
    for (const auto& [key, value] : values) {
        char type = 0;
        std::string content;
        switch (value.getType()) {
            case Value::Type::kBool:
                type = 'b';
                content = value.asBool() ? "1" : "0";
                break;
            case Value::Type::kInt:
                type = 'i';
                content = std::to_string(value.asInt64());
                break;
            case Value::Type::kDouble: {
                type = 'f';
                char buffer[32];
                // Gives the shortest text that reads back as the same float, whatever the locale:
                // 0.1f is written as "0.1".
                const auto result = std::to_chars(buffer, buffer + sizeof buffer, value.asFloat());
                content.assign(buffer, result.ptr);
                break;
            }
            case Value::Type::kString:
                type = 's';
                appendText(content, value.asString());
                break;
            default:
                // Skipped before the record is counted, so the end marker still matches what the
                // file holds.
                continue;  // only the four stored kinds are ever set
        }
        out += type;
        out += ' ';
        appendText(out, key);
        out += ' ';
        out += content;
        out += '\n';
        ++records;
    }
    // Taken before the marker is added, because the parser sums only the bytes ahead of it.
    const uint32_t checksum = crc32(out);
    char hex[9];
    // Padded with zeros, since the parser insists on eight digits; the ninth byte holds the NUL.
    std::snprintf(hex, sizeof hex, "%08x", checksum);
    out += kEnd;
    appendNumber(out, records);
    out += ' ';
    out += hex;
    out += '\n';
    return out;
}

// fault may be null when the reason is not wanted, and it is left untouched on success.
std::optional<ValueMap> SettingsStore::parse(std::string_view bytes, std::string* fault) {
    StoreParser parser(bytes);
    std::optional<ValueMap> values = parser.run();
    if (!values && fault) {
        *fault = parser.fault();
    }
    return values;
}

}  // namespace ke
