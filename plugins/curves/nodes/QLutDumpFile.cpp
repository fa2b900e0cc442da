#include "plugins/curves/nodes/QLutDumpFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What identifies a file this process wrote: device, inode and the change time it had when the
// dump was complete (a new file that reuses the inode number has a later change time).
struct Identity {
    dev_t device;
    ino_t inode;
    struct timespec changed;
};

Identity identityOf(const struct stat& st) { return Identity{st.st_dev, st.st_ino, st.st_ctim}; }

bool sameFile(const Identity& a, const Identity& b) {
    return a.device == b.device && a.inode == b.inode && a.changed.tv_sec == b.changed.tv_sec &&
           a.changed.tv_nsec == b.changed.tv_nsec;
}

// Files this process made by a dump, by name. Only these may be replaced.
struct OwnDumps {
    std::mutex lock;
    std::map<std::string, Identity> files;
};

OwnDumps& ownDumps() {
    static OwnDumps dumps;
    return dumps;
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : mFd(fd) {}
    ~FileDescriptor() {
        if (mFd >= 0) ::close(mFd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return mFd; }
    // Closes now; false when close reports an error (data may be lost).
    bool close() {
        const int fd = mFd;
        mFd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int mFd;
};

bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Opens an earlier dump of this process for rewriting; -1 when the name now holds anything else.
int reopenOwnDump(const std::string& name, const Identity& identity) {
    const int fd = ::open(name.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st;
    // Checked on the open file, so nothing can be swapped in between; truncated only after the check.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        !sameFile(identityOf(st), identity) || ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

std::string qlutDumpFileName(const std::string& points, bool compress) {
    return "/tmp/" + points + (compress ? "-16to12" : "-12to16") + ".lut";
}

ErrorValue writeQLutDump(const ELlut<unsigned short>& table, const std::string& points, bool compress) {
    if (points.find('/') != std::string::npos || points.find('\\') != std::string::npos ||
        points.find("..") != std::string::npos || points.find('\0') != std::string::npos) {
        return ErrorValue("refused to dump the quantization table: points text '%s' holds a path separator or '..'",
                          points.c_str());
    }
    const std::string name = qlutDumpFileName(points, compress);
    std::ostringstream text;
    if (table.writeData(text, false) != 0) return ErrorValue("could not format the quantization table for '%s'", name.c_str());

    OwnDumps& dumps = ownDumps();
    std::lock_guard<std::mutex> guard(dumps.lock);
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST) {
        const auto own = dumps.files.find(name);
        if (own == dumps.files.end()) {
            return ErrorValue("refused to dump the quantization table: '%s' exists and was not written by this process",
                              name.c_str());
        }
        fd = reopenOwnDump(name, own->second);
        if (fd < 0) {
            return ErrorValue("refused to dump the quantization table: '%s' was replaced by another file",
                              name.c_str());
        }
    }
    if (fd < 0) return ErrorValue("could not open \"%s\": %s", name.c_str(), std::strerror(errno));
    FileDescriptor file(fd);
    dumps.files.erase(name);
    const bool written = writeAll(file.get(), text.str());
    struct stat st;
    // Taken after the last write, which sets the change time; writing no further keeps it.
    if (written && ::fstat(file.get(), &st) == 0) dumps.files[name] = identityOf(st);
    if (!written || !file.close()) {
        return ErrorValue("failed to write quantization table file '%s'", name.c_str());
    }
    return ErrorValue();
}
